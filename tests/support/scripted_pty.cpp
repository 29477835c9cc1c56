/*
 * Implements ScriptedPty over a POSIX pseudo-terminal: the test holds the master, and the tool
 * opens the slave path. Before answer_in_turn, received() reads the master itself. Afterwards a
 * background thread does all reading: it splits input into frames, records them in taken_ under
 * taken_lock_ and writes replies, while received() only drains taken_. stop_answering joins that
 * thread, and it runs first in answer_in_turn and in the destructor, so two readers never take
 * bytes from the master at once.
 */
#include "scripted_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <stdexcept>

ScriptedPty::ScriptedPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    path_ = QString::fromLocal8Bit(ptsname(master_));
    // Holding the terminal end open keeps the master readable between the
    // tool's opens and closes; raw mode keeps the bytes as they are.
    keep_slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(keep_slave_, &t);
    cfmakeraw(&t);
    tcsetattr(keep_slave_, TCSANOW, &t);
    // A non-blocking master makes read return at once when nothing is there, so the loops below
    // can sleep in short poll steps and still see stop_ or their deadline.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

ScriptedPty::~ScriptedPty() {
    stop_answering();
    if (keep_slave_ >= 0) {
        ::close(keep_slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void ScriptedPty::send(const QByteArray& bytes) {
    qsizetype done = 0;
    // Partial writes resume where they stopped; any failed write, including one refused because
    // the non-blocking master is full, throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            throw std::runtime_error("pty write failed");
        }
        done += n;
    }
}

QByteArray ScriptedPty::received(int min_bytes, int wait_ms) {
    if (answering_.joinable()) {
        // The wait is counted in 10 ms steps, not clock time, so wait_ms 1000 allows about 100
        // checks; with min_bytes 0 the first check returns.
        for (int waited = 0;; waited += 10) {
            {
                std::lock_guard<std::mutex> hold(taken_lock_);
                if (taken_.size() >= min_bytes || waited >= wait_ms) {
                    QByteArray out = taken_;
                    taken_.clear();
                    return out;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    QByteArray out;
    int waited = 0;
    // Everything available is drained before the limits are checked, so the result can exceed
    // min_bytes.
    for (;;) {
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            continue;
        }
        if (out.size() >= min_bytes || waited >= wait_ms) {
            return out;
        }
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, 10);
        waited += 10;
    }
}

void ScriptedPty::answer_in_turn(const QList<QByteArray>& replies) {
    stop_answering();
    stop_ = false;
    // replies is captured by copy, and next advances only for frames that are not pings, so pings
    // never use up a reply.
    answering_ = std::thread([this, replies] {
        const QByteArray ping = QByteArray::fromHex("fe00210120");
        const QByteArray ping_reply = QByteArray::fromHex("fe0161010061");
        QByteArray pending;
        int next = 0;
        while (!stop_) {
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) {
                pollfd p{master_, POLLIN, 0};
                poll(&p, 1, 5);
                continue;
            }
            pending.append(buf, n);
            // Whole frames only: SOF, LEN, two command bytes, LEN bytes, FCS.
            while (pending.size() >= 2 &&
                   pending.size() >= static_cast<unsigned char>(pending[1]) + 5) {
                const QByteArray frame = pending.left(static_cast<unsigned char>(pending[1]) + 5);
                pending.remove(0, frame.size());
                {
                    std::lock_guard<std::mutex> hold(taken_lock_);
                    // Each frame is recorded before its reply goes out.
                    taken_.append(frame);
                }
                if (frame == ping) {
                    send(ping_reply);
                } else if (next < replies.size()) {
                    send(replies.at(next++));
                }
            }
        }
    });
}

void ScriptedPty::stop_answering() {
    if (answering_.joinable()) {
        // answer_in_turn clears stop_ again before it starts the next thread.
        stop_ = true;
        answering_.join();
    }
}
