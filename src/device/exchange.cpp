#include "device/exchange.h"

#include "device/frames.h"
#include "device/reply_reader.h"

namespace {

constexpr int kPingCmd0 = 0x21;
constexpr int kPingCmd1 = 0x01;
constexpr int kDrainChunk = 4096;
// SOF, LEN, CMD0 and CMD1: enough of a frame to know its command.
constexpr int kHeadBytes = 4;
// How long a frame begun in the input is given to show its command.
constexpr int kHeadWaitMs = 20;

// Bytes that came after the replies already taken and before anything that
// could answer a later request. Each request is answered by one frame: a
// frame of a command beyond the replies still owed for it is a second answer.
// The device answers in order, so when one reply came twice the replies taken
// after it may each have been the one before's; every request of that command
// since the last barrier is doubted.
void look_at_stale(LinkSync& sync, const QByteArray& bytes) {
    for (const int command : frame_commands(bytes)) {
        int& owed = sync.owed[command];
        if (owed > 0) {
            --owed;  // the late reply of a request that went without one
            continue;
        }
        for (const quint64 serial : sync.answered.value(command)) {
            sync.doubted.insert(serial);
        }
    }
}

// Takes every byte that waits, without waiting for more, and looks at it:
// none of it can answer a request not sent yet. Before a link's first request
// there is nothing to look for (the input was discarded when it opened), and
// what waits is left for the reader.
void drain(SerialLink& port) {
    LinkSync& sync = port.sync();
    if (sync.requests == 0) {
        return;
    }
    QByteArray bytes = sync.unread;
    sync.unread.clear();
    for (;;) {
        const QByteArray got = port.read_bytes(kDrainChunk, 0);
        bytes.append(got);
        if (got.size() < kDrainChunk) {
            break;
        }
    }
    // A frame just begun shows its command bytes a few byte times later.
    const qsizetype last_sof = bytes.lastIndexOf(static_cast<char>(kSof));
    const int tail = static_cast<int>(bytes.size() - last_sof);
    if (last_sof >= 0 && tail < kHeadBytes) {
        bytes.append(port.read_bytes(kHeadBytes - tail, kHeadWaitMs));
        // A device that stalls inside a frame: its start stays for the next
        // read, so the rest of it is still seen as a frame when it comes.
        if (bytes.size() - last_sof < kHeadBytes) {
            sync.unread = bytes.mid(last_sof);
            bytes.truncate(last_sof);
        }
    }
    look_at_stale(sync, bytes);
}

// Looks at what waits, sends the ping and awaits its reply; all that comes
// before it answers earlier requests and is looked at and dropped on the way
// (none of it is discarded unseen: a second reply may be among it). False
// when the device did not answer, so nothing may be sent.
bool barrier(SerialLink& port) {
    LinkSync& sync = port.sync();
    drain(port);
    const QByteArray ping = ping_request();
    // Ping replies before this ping's own are late replies to earlier pings.
    sync.answered.remove(reply_command_of(ping));
    sync.owed.remove(reply_command_of(ping));
    send_request(port, ping);
    const FrameRead reply = read_reply_to(port, ping);
    look_at_stale(sync, reply.passed);
    if (reply.whole) {
        // All that answers earlier requests came before this reply.
        sync.answered.clear();
        sync.owed.clear();
        sync.in_doubt = false;
        sync.missed_in_row = 0;
        return true;
    }
    sync.in_doubt = true;
    if (++sync.missed_in_row >= kRequestsWithoutReplyLimit) {
        throw NoReplyError();
    }
    return false;
}

// Brings the link in step before a request: the barrier on a link in doubt,
// otherwise a look at what came since the last reply.
bool ready_to_send(SerialLink& port) {
    if (port.sync().in_doubt) {
        return barrier(port);
    }
    drain(port);
    return true;
}

Exchange attempt(SerialLink& port, const QByteArray& request) {
    if (!ready_to_send(port)) {
        return {};
    }
    LinkSync& sync = port.sync();
    const int command = reply_command_of(request);
    send_request(port, request);
    const quint64 serial = ++sync.requests;
    const FrameRead reply = read_reply_to(port, request);
    // A damaged reply is among the bytes passed over; it is this request's
    // own, not a second one.
    if (!reply.whole && !reply.text.isEmpty() &&
        frame_commands(QByteArray(1, static_cast<char>(kSof)) +
                       QByteArray::fromHex(reply.text.toLatin1()))
            .contains(command)) {
        ++sync.owed[command];
    }
    // Frames passed over on the way to this reply.
    look_at_stale(sync, reply.passed);
    if (reply.whole) {
        sync.answered[command].append(serial);
    } else {
        sync.in_doubt = true;
        if (reply.text.isEmpty()) {
            ++sync.owed[command];
        }
    }
    return Exchange{reply.text, reply.whole, serial};
}

}  // namespace

NoReplyError::NoReplyError()
    : PortError("no reply to " + std::to_string(kRequestsWithoutReplyLimit) +
                " requests in a row") {}

QByteArray ping_request() {
    return request_finish(request_start(0x00, kPingCmd0, kPingCmd1));
}

Exchange send_and_read(SerialLink& port, const QByteArray& request, Attempts attempts) {
    Exchange got = attempt(port, request);
    if (!got.usable && attempts == Attempts::Twice) {
        const Exchange again = attempt(port, request);
        if (again.serial != 0) {
            got = again;
        }
    }
    return got;
}

bool settle(SerialLink& port) {
    return barrier(port);
}

bool is_doubted(const SerialLink& port, quint64 serial) {
    return port.sync().doubted.contains(serial);
}

bool send_without_reply(SerialLink& port, const QByteArray& request) {
    if (!ready_to_send(port)) {
        return false;
    }
    send_request(port, request);
    ++port.sync().requests;
    return true;
}

QString wait_for_frame(SerialLink& port, int cmd0, int cmd1, int timeout_ms) {
    const FrameRead frame = read_frame(port, cmd0, cmd1, timeout_ms);
    return frame.whole ? frame.text : QString();
}
