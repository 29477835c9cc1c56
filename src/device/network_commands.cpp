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

bool frame_check_ok(const QByteArray& frame) {
    int fcs = 0;
    for (int i = 1; i + 1 < frame.size(); ++i) {
        fcs ^= byte_at(frame, i);
    }
    return fcs == byte_at(frame, frame.size() - 1);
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
    QByteArray pending;
    for (;;) {
        // Drop everything before a start of frame.
        const int sof = pending.indexOf(static_cast<char>(kSof));
        pending.remove(0, sof < 0 ? pending.size() : sof);

        int want = 1;
        if (pending.size() >= 2) {
            const int frame_size = byte_at(pending, 1) + 5;
            if (pending.size() >= frame_size) {
                const QByteArray frame = pending.left(frame_size);
                const bool good = frame_check_ok(frame);
                if (good && byte_at(frame, 2) == kIndicationCmd0 &&
                    byte_at(frame, 3) == kIndicationCmd1) {
                    return true;
                }
                // Another frame is passed over whole; a false start only by
                // its start byte, so a frame inside it is still found.
                pending.remove(0, good ? frame_size : 1);
                continue;
            }
            want = frame_size - pending.size();
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            return false;
        }
        const QByteArray got = port.read_bytes(want, static_cast<int>(left));
        if (got.isEmpty()) {
            return false;
        }
        pending.append(got);
    }
}

void zdo_startup_from_app(OutputLog& log, SerialLink& port) {
    exchange(log, port, startup_request(), kResetDevice, kNotResetNetwork);
}
