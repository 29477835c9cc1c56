#include "device/network_commands.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include "device/frames.h"
#include "device/serial_link.h"

namespace {

QByteArray commissioning_request() {
    QByteArray r = request_start(0x01, 0x2F, 0x05);
    r.append(static_cast<char>(0x04));  // network formation
    return request_finish(r);
}

QByteArray reset_request() {
    QByteArray r = request_start(0x01, 0x41, 0x00);
    r.append(static_cast<char>(0x01));
    return request_finish(r);
}

QByteArray startup_request() {
    return request_finish(frame_append(request_start(0x02, 0x25, 0x40), QStringLiteral("0000")));
}

// Sends the request and logs `success` or `failure` as the reply says.
void exchange(OutputLog& log, SerialLink& port, const QByteArray& request, const QString& success,
              const QString& failure) {
    const QString reply = send_and_read(port, request);
    if (reply.isEmpty()) {
        write_func(log, failure);
    } else if (reply_status(reply) == QLatin1String("00")) {
        if (reply_fcs_ok(reply)) {
            write_func(log, success);
        }
    } else {
        write_func(log, failure);
    }
}

constexpr unsigned char kIndicationCmd0 = 0x41;
constexpr unsigned char kIndicationCmd1 = 0x80;

int byte_at(const QByteArray& bytes, int i) {
    return static_cast<unsigned char>(bytes.at(i));
}

// SOF, LEN, CMD0, CMD1, up to 255 bytes of DATA, FCS.
constexpr int kLongestFrame = 255 + 5;

// Whether the bytes end with a whole reset indication with a good frame
// check. Every start byte is tried, so a false start or a frame cut short
// before the indication does not hide it.
bool ends_with_indication(const QByteArray& bytes) {
    const int n = static_cast<int>(bytes.size());
    for (int i = 0; i + 5 <= n; ++i) {
        if (byte_at(bytes, i) != kSof || i + byte_at(bytes, i + 1) + 5 != n ||
            byte_at(bytes, i + 2) != kIndicationCmd0 || byte_at(bytes, i + 3) != kIndicationCmd1) {
            continue;
        }
        int fcs = 0;
        for (int k = i + 1; k + 1 < n; ++k) {
            fcs ^= byte_at(bytes, k);
        }
        if (fcs == byte_at(bytes, n - 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void app_cnf_bdb_start_commissioning(OutputLog& log, SerialLink& port) {
    exchange(log, port, commissioning_request(), kFormedNetwork, kNotFormedNetwork);
}

void sys_reset(SerialLink& port) {
    send_request(port, reset_request());
}

bool wait_for_reset_indication(SerialLink& port) {
    const QDeadlineTimer deadline(port.read_timeout_ms());
    QByteArray recent;
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            return false;
        }
        const QByteArray got = port.read_bytes(1, static_cast<int>(left));
        if (got.isEmpty()) {
            return false;
        }
        recent.append(got);
        if (recent.size() > kLongestFrame) {
            recent.remove(0, recent.size() - kLongestFrame);
        }
        if (ends_with_indication(recent)) {
            return true;
        }
    }
}

void zdo_startup_from_app(OutputLog& log, SerialLink& port) {
    exchange(log, port, startup_request(), kResetDevice, kNotResetNetwork);
}
