#pragma once

#include <QByteArray>
#include <QString>

#include "device/serial_link.h"

// Request and reply exchanges on an open link, kept in step with the device.
//
// The device answers requests one after another, in order. A request that
// got no usable reply (none in time, one that failed its check or stopped
// short) leaves the link in doubt: its reply may still be on its way. Before
// the next request on a link in doubt comes a barrier: pending input is
// discarded, a ping (FE 00 21 01 20) is sent and its reply awaited; whatever
// arrives before that reply is stale and is dropped. When the ping is not
// answered within the read timeout, the request is not sent and ends as a
// request without a reply; the barrier is tried again before the next one.
//
// So a late reply is never taken for a later request's, nothing is sent to a
// device in an unknown state, and a silent device costs one read timeout per
// request, never two.
//
// Each link counts the requests in a row that got no usable reply, a request
// whose barrier failed among them; a usable reply starts the count again.
// The third throws NoReplyError, before anything else is sent, so a device
// that stops answering costs at most three read timeouts.
//
// A link starts in step: its input is discarded when it is opened.

// The device stopped answering: the third request in a row got no usable
// reply. what() is "no reply to 3 requests in a row", the reason that
// follows "Connection to {port} lost: ". Caught like any lost port.
class NoReplyError : public PortError {
public:
    NoReplyError();
};

constexpr int kRequestsWithoutReplyLimit = 3;

// The ping that serves as the barrier: FE 00 21 01 20.
QByteArray ping_request();

// Sends a request that expects a reply and reads the reply: the next whole
// frame whose CMD0 is the request's with 0x40 set and whose CMD1 is the
// request's. Returns its reply text; a damaged or short reply to it when
// nothing better came (its frame check fails); "" when no reply came or the
// barrier failed and nothing was sent. Throws NoReplyError as above and
// PortError when the port fails.
QString send_and_read(SerialLink& port, const QByteArray& request);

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
