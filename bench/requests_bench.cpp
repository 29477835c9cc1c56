// Times OSAL reads (item 0x0021 from offset 0) against a coordinator on a
// pseudo-terminal, usually a tessarel-sim without pacing or latency:
//
//   tessarel-bench-requests PTY [COUNT] [--tool-only]
//
// First COUNT reads written and read back on the bare terminal (POSIX calls,
// none of the tool's code: the round trip through the terminal and the
// simulator), then COUNT reads through the tool's link and send_and_read.
// Prints, after 100 reads of each kind to warm up,
//
//   raw_us_per_request X
//   tool_us_per_request Y
//   tool_ms_total Z
//
// --tool-only skips the bare reads and the warm-up, so that a simulator's
// traces hold exactly the COUNT reads of the tool.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/serial_link.h"

namespace {

constexpr int kWarmUp = 100;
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

double us_per_request(qint64 ns, int count) {
    return static_cast<double>(ns) / 1000.0 / count;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        die("usage: tessarel-bench-requests PTY [COUNT] [--tool-only]");
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const bool tool_only = argc > 3 && std::strcmp(argv[3], "--tool-only") == 0;
    if (count <= 0) {
        die("COUNT must be a positive number");
    }
    const QByteArray request = read_request();
    QElapsedTimer timer;

    if (!tool_only) {
        BareTerminal bare(argv[1]);
        for (int i = 0; i < kWarmUp; ++i) {
            bare.exchange(request);
        }
        timer.start();
        for (int i = 0; i < count; ++i) {
            bare.exchange(request);
        }
        std::printf("raw_us_per_request %.1f\n", us_per_request(timer.nsecsElapsed(), count));
    }

    try {
        const auto link = open_serial_link(QString::fromLocal8Bit(argv[1]), PortSettings{});
        for (int i = 0; !tool_only && i < kWarmUp; ++i) {
            send_and_read(*link, request);
        }
        timer.start();
        for (int i = 0; i < count; ++i) {
            const QString reply = send_and_read(*link, request);
            if (reply.isEmpty() || !reply_fcs_ok(reply) || reply_status(reply) != "00") {
                die("a read through the tool failed");
            }
        }
        const qint64 ns = timer.nsecsElapsed();
        std::printf("tool_us_per_request %.1f\n", us_per_request(ns, count));
        std::printf("tool_ms_total %.1f\n", static_cast<double>(ns) / 1e6);
    } catch (const PortError& e) {
        die(e.what());
    }
    return 0;
}
