/*
 * Builds the fixed request frames for commissioning, reset and startup with request_start,
 * frame_append and request_finish, and sends them over the link. Commissioning and startup go
 * through exchange, which turns their one reply into a result line. Reset is sent without reading
 * anything, and wait_for_reset_indication then watches for the frame that marks the device's
 * return.
 */
#include "device/network_commands.h"

#include <QByteArray>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/serial_link.h"

namespace {

QByteArray commissioning_request() {
    // The length 0x01 counts the single data byte appended on the next line.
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
    // The length 0x02 covers the two zero bytes that the "0000" text adds.
    return request_finish(frame_append(request_start(0x02, 0x25, 0x40), QStringLiteral("0000")));
}

// Sends the request and logs `success` or `failure` as the reply says.
void exchange(OutputLog& log, SerialLink& port, const QByteArray& request, const QString& success,
              const QString& failure) {
    const QString reply = send_and_read(port, request).reply;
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

constexpr int kIndicationCmd0 = 0x41;
constexpr int kIndicationCmd1 = 0x80;

}  // namespace

void app_cnf_bdb_start_commissioning(OutputLog& log, SerialLink& port) {
    exchange(log, port, commissioning_request(), kFormedNetwork, kNotFormedNetwork);
}

void sys_reset(SerialLink& port) {
    send_without_reply(port, reset_request());
}

bool wait_for_reset_indication(SerialLink& port) {
    // An empty frame means nothing matching came within the port's read timeout.
    return !wait_for_frame(port, kIndicationCmd0, kIndicationCmd1, port.read_timeout_ms())
                .isEmpty();
}

void zdo_startup_from_app(OutputLog& log, SerialLink& port) {
    exchange(log, port, startup_request(), kResetDevice, kNotResetNetwork);
}
