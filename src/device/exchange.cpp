#include "device/exchange.h"

#include "device/frames.h"
#include "device/reply_reader.h"

namespace {

constexpr int kPingCmd0 = 0x21;
constexpr int kPingCmd1 = 0x01;

// A request that went without a usable reply, or whose barrier failed.
void count_missed(SerialLink& port) {
    LinkSync& sync = port.sync();
    sync.in_doubt = true;
    if (++sync.missed_in_row >= kRequestsWithoutReplyLimit) {
        throw NoReplyError();
    }
}

// Runs the barrier when the link is in doubt. False when the device did not
// answer it, so nothing may be sent.
bool in_step(SerialLink& port) {
    LinkSync& sync = port.sync();
    if (!sync.in_doubt) {
        return true;
    }
    port.flush();
    const QByteArray ping = ping_request();
    send_request(port, ping);
    if (read_reply_to(port, ping).whole) {
        sync.in_doubt = false;
        return true;
    }
    count_missed(port);
    return false;
}

}  // namespace

NoReplyError::NoReplyError()
    : PortError("no reply to " + std::to_string(kRequestsWithoutReplyLimit) +
                " requests in a row") {}

QByteArray ping_request() {
    return request_finish(request_start(0x00, kPingCmd0, kPingCmd1));
}

QString send_and_read(SerialLink& port, const QByteArray& request) {
    if (!in_step(port)) {
        return QString();
    }
    send_request(port, request);
    const FrameRead reply = read_reply_to(port, request);
    if (reply.whole) {
        port.sync().missed_in_row = 0;
    } else {
        count_missed(port);
    }
    return reply.text;
}

bool send_without_reply(SerialLink& port, const QByteArray& request) {
    if (!in_step(port)) {
        return false;
    }
    send_request(port, request);
    return true;
}

QString wait_for_frame(SerialLink& port, int cmd0, int cmd1, int timeout_ms) {
    const FrameRead frame = read_frame(port, cmd0, cmd1, timeout_ms);
    return frame.whole ? frame.text : QString();
}
