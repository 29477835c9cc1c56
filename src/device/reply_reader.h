#pragma once

#include <QByteArray>
#include <QString>

class SerialLink;

// One frame as the reader took it from the input.
struct FrameRead {
    // Reply text (hex of LEN to FCS, no SOF) of the frame found, "" when none.
    // A damaged or short frame that names the wanted CMD0 and CMD1 is returned
    // when nothing better came; its frame check (reply_fcs_ok) then fails: a
    // short frame that would pass it is never returned. Once such a frame is
    // in hand, no more input is awaited past the bytes it spans.
    QString text;
    // The text is a whole frame with a good FCS.
    bool whole = false;
};

// Reads the next frame whose CMD0 and CMD1 are `cmd0` and `cmd1`.
//
// The frame must start (its SOF arrive) within `start_ms`; from its start it
// has the port's read timeout to arrive whole, so a reply that starts just
// before the first wait ends is still taken. Nothing is ever waited for past
// `start_ms` plus the read timeout.
//
// Bytes before a start of frame are skipped. Whole frames with a good FCS and
// other command bytes (frames the device sent by itself) are passed over. A
// start of frame whose "frame" fails its FCS or never arrives whole is a false
// start: the search goes on at the byte after it, so a stray 0xFE or a frame
// cut short does not hide the reply behind it.
//
// Bytes read beyond the frame found are kept on the link for the next read.
FrameRead read_frame(SerialLink& port, int cmd0, int cmd1, int start_ms);

// read_frame for the reply to `request`: CMD0 the request's with 0x40 set, CMD1
// the request's, within the port's read timeout.
FrameRead read_reply_to(SerialLink& port, const QByteArray& request);
