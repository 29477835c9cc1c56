#pragma once

#include <QByteArray>
#include <QString>

#include "device/serial_link.h"

// Request and reply exchanges on an open link, kept in step with the device.
//
// The device answers requests one after another, in order. A request that
// got no usable reply (none in time, one that failed its check or stopped
// short) leaves the link in doubt: its reply may still be on its way. Before
// the next request on a link in doubt comes a barrier: a ping (FE 00 21 01
// 20) is sent and its reply awaited; whatever waits or arrives before that
// reply is stale, and is looked at (below) and dropped. When the ping is not
// answered within the read timeout, the request is not sent and ends as a
// request without a reply; the barrier is tried again before the next one.
// So a late reply is never taken for a later request's, and nothing is sent
// to a device in an unknown state.
//
// The device is lost when it stops answering the barrier: the third ping in
// a row without a reply throws NoReplyError, before anything else is sent. A
// device that answers the ping but not some request is not lost; that request
// just fails.
//
// One reply per request. A reply is trusted only when no second frame
// answering the same request comes: input that arrives after the reply and
// before the next request is sent, or before the reply to a settling ping,
// is looked at, and a frame in it with the reply's command bytes makes that
// request doubted (see is_doubted). Callers that keep values settle the link
// before they report them.
//
// A link starts in step: its input is discarded when it is opened.

// The device stopped answering the barrier ping: three in a row. what() is
// "no reply to 3 requests in a row", the reason that follows "Connection to
// {port} lost: ". Caught like any lost port.
class NoReplyError : public PortError {
public:
    NoReplyError();
};

constexpr int kRequestsWithoutReplyLimit = 3;

// The ping that serves as the barrier: FE 00 21 01 20.
QByteArray ping_request();

// What one request got.
struct Exchange {
    // Reply text of the frame taken: the reply; a damaged or short reply
    // when nothing better came (its frame check fails); "" when no reply came
    // or the barrier failed and nothing was sent.
    QString reply;
    // The reply came whole, with a good FCS.
    bool usable = false;
    // Number of the request on its link (1, 2, ...), to ask is_doubted
    // about; 0 when nothing was sent.
    quint64 serial = 0;
};

// How often a request is sent when it gets no usable reply. Requests that
// are safe to repeat (reads, length queries, writes and updates) are sent a
// second time, after the barrier.
enum class Attempts { Once, Twice };

// Sends a request that expects a reply and reads the reply: the next whole
// frame whose CMD0 is the request's with 0x40 set and whose CMD1 is the
// request's. Throws NoReplyError as above and PortError when the port fails.
Exchange send_and_read(SerialLink& port, const QByteArray& request,
                       Attempts attempts = Attempts::Once);

// Makes sure that every request sent so far has had its one reply: the input
// that waits is looked at and a ping is answered (the barrier, when the link
// is in doubt). Afterwards is_doubted tells of every request before it. False
// when the ping went unanswered (which counts as above, and may throw).
bool settle(SerialLink& port);

// Whether the request numbered `serial` got a second frame answering it, so
// its reply cannot be trusted.
bool is_doubted(const SerialLink& port, quint64 serial);

// Sends a request that expects no reply (the reset request). It neither adds
// to nor ends the count of requests without a reply. On a link in doubt the
// barrier runs first; false when it failed and nothing was sent (that counts,
// and may throw NoReplyError).
bool send_without_reply(SerialLink& port, const QByteArray& request);

// Waits up to `timeout_ms` for a frame with these CMD0 and CMD1 that the
// device sends by itself, such as the reset indication (CMD0 0x41, CMD1
// 0x80) after a reset request. Other frames are passed over. Returns its reply
// text when it came whole with a good FCS, else "". Sends nothing, counts
// nothing.
QString wait_for_frame(SerialLink& port, int cmd0, int cmd1, int timeout_ms);
