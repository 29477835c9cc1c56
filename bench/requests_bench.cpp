// Times OSAL reads (item 0x0021 from offset 0) against a coordinator on a
// pseudo-terminal, usually a tessarel-sim without pacing or latency:
//
//   tessarel-bench-requests PTY [COUNT] [both|tool|bare]
//
// "bare": COUNT reads written and read back on the bare terminal (POSIX
// calls, none of the tool's code: the round trip through the terminal and
// the simulator). "tool": COUNT reads through the tool's link and
// send_and_read. "both" (the default) runs both in turns, five rounds of
// COUNT / 5 each after 100 reads of each kind to warm up, so that a change
// in the machine's load falls on both alike. Prints
//
//   bare_us_per_request X     bare_ms_total X
//   tool_us_per_request Y     tool_ms_total Y
//
// (one figure a line) for what ran. "tool" and "bare" send nothing but the
// COUNT reads, so a simulator's traces hold exactly those.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/serial_link.h"

namespace {

constexpr int kWarmUp = 100;
constexpr int kRounds = 5;
constexpr int kReplyWaitMs = 2000;

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "tessarel-bench-requests: %s\n", what);
    std::exit(1);
}

QByteArray read_request() {
    QByteArray r = request_start(0x03, 0x21, 0x08);
    r.append("\x21\x00\x00", 3);
    return request_finish(r);
}

// The bare terminal: raw mode, one request at a time, the reply read until
// its frame is whole.
class BareTerminal {
public:
    explicit BareTerminal(const char* path) : fd_(open(path, O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios t{};
        if (fd_ < 0 || tcgetattr(fd_, &t) != 0) {
            die("cannot open the terminal");
        }
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(fd_, TCSANOW, &t);
        tcflush(fd_, TCIOFLUSH);
    }
    ~BareTerminal() { close(fd_); }

    void exchange(const QByteArray& request) {
        if (write(fd_, request.constData(), static_cast<size_t>(request.size())) !=
            request.size()) {
            die("write failed");
        }
        unsigned char reply[300];
        int have = 0;
        int whole = 2;
        while (have < whole) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, kReplyWaitMs) <= 0) {
                die("no reply on the bare terminal");
            }
            const ssize_t n = read(fd_, reply + have, static_cast<size_t>(whole - have));
            if (n <= 0) {
                die("read failed");
            }
            have += static_cast<int>(n);
            if (have >= 2) {
                whole = reply[1] + 5;
            }
        }
        if (reply[0] != kSof) {
            die("the bare reply does not start a frame");
        }
    }

private:
    int fd_;
};

// Runs `count` reads one way; returns the nanoseconds they took.
qint64 bare_reads(const char* path, const QByteArray& request, int count) {
    BareTerminal bare(path);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        bare.exchange(request);
    }
    return timer.nsecsElapsed();
}

qint64 tool_reads(const char* path, const QByteArray& request, int count) {
    const auto link = open_serial_link(QString::fromLocal8Bit(path), PortSettings{});
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QString reply = send_and_read(*link, request).reply;
        if (reply.isEmpty() || !reply_fcs_ok(reply) || reply_status(reply) != "00") {
            die("a read through the tool failed");
        }
    }
    return timer.nsecsElapsed();
}

void print(const char* kind, qint64 ns, int count) {
    std::printf("%s_us_per_request %.1f\n%s_ms_total %.1f\n", kind,
                static_cast<double>(ns) / 1000.0 / count, kind, static_cast<double>(ns) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        die("usage: tessarel-bench-requests PTY [COUNT] [both|tool|bare]");
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const std::string mode = argc > 3 ? argv[3] : "both";
    if (count < kRounds || (mode != "both" && mode != "tool" && mode != "bare")) {
        die("usage: tessarel-bench-requests PTY [COUNT of 5 or more] [both|tool|bare]");
    }
    const QByteArray request = read_request();
    try {
        if (mode == "bare") {
            print("bare", bare_reads(argv[1], request, count), count);
        } else if (mode == "tool") {
            print("tool", tool_reads(argv[1], request, count), count);
        } else {
            bare_reads(argv[1], request, kWarmUp);
            tool_reads(argv[1], request, kWarmUp);
            qint64 bare = 0;
            qint64 tool = 0;
            const int each = count / kRounds;
            for (int round = 0; round < kRounds; ++round) {
                bare += bare_reads(argv[1], request, each);
                tool += tool_reads(argv[1], request, each);
            }
            print("bare", bare, each * kRounds);
            print("tool", tool, each * kRounds);
        }
    } catch (const PortError& e) {
        die(e.what());
    }
    return 0;
}
