#pragma once

#include <QByteArray>
#include <QList>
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
    // The bytes taken from the input and passed over before the frame found
    // (all of them when none was found): frames of other commands, noise,
    // damaged frames.
    QByteArray passed;
};

// Reads the next frame whose CMD0 and CMD1 are `cmd0` and `cmd1`.
//
// The frame must start (its SOF arrive) within `start_ms`; from its start it
// has the port's read timeout to arrive whole, so a reply that starts just
// before the first wait ends is still taken. Nothing is ever waited for past
// `start_ms` plus the read timeout.
//
// Bytes before a start of frame are skipped. A start of frame whose command
// bytes are others is decided on at once: when it is already whole with a
// good FCS (a frame the device sent by itself) it is passed over whole,
// otherwise it is a false start and the search goes on at the byte after its
// SOF, without waiting for the rest of it. So a stray 0xFE costs no time and
// a frame cut short does not hide the reply behind it.
//
// A frame that names the wanted command, arrived whole and fails its check is
// the damaged reply: it is passed over whole, so no frame inside its value is
// ever taken, and nothing more is awaited.
//
// Bytes read beyond the frame found are kept on the link for the next read.
FrameRead read_frame(SerialLink& port, int cmd0, int cmd1, int start_ms);

// read_frame for the reply to `request`: CMD0 the request's with 0x40 set, CMD1
// the request's, within the port's read timeout.
FrameRead read_reply_to(SerialLink& port, const QByteArray& request);

// The CMD0 and CMD1 of the reply to `request`, as one number (CMD0 << 8 |
// CMD1); -1 for a request too short to have them.
int reply_command_of(const QByteArray& request);

// The commands (CMD0 << 8 | CMD1) of the frames that `bytes` hold, by their
// start (SOF, LEN and both command bytes): whole ones, with a good FCS or a
// damaged one, and one that the bytes end inside.
QList<int> frame_commands(const QByteArray& bytes);
