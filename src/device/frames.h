#pragma once

#include <QByteArray>
#include <QString>

#include "core/output_log.h"

class SerialLink;

// Command frames: SOF 0xFE, LEN, CMD0, CMD1, DATA, FCS (XOR of everything
// after the SOF). Replies are handled as "reply text": the lower-case hex of
// a received frame without its SOF.

constexpr unsigned char kSof = 0xFE;

// Appends a 16-bit field given as hex digit text, low byte first.
QByteArray frame_append(QByteArray request, const QString& field);

// XOR of the bytes whose hex text is given, two digits at a time.
int fcs_calc(const QString& hex_text);

// Starts a request: SOF, LEN, CMD0, CMD1.
QByteArray request_start(int len, int cmd0, int cmd1);

// Appends the FCS over everything after the SOF.
QByteArray request_finish(QByteArray request);

// Writes a finished request to the port in one write.
void send_request(SerialLink& port, const QByteArray& request);

// Only the tests of the frame reader use this: the commands go through
// send_and_read (device/exchange.h), which keeps the link in step.
// Reads the reply to `request` without any of that bookkeeping: the next
// whole frame whose CMD0 is the request's with 0x40 set and whose CMD1 is the
// request's (see read_frame in device/reply_reader.h). Returns its reply
// text, a damaged or short reply when nothing better came, or "" when no
// reply came.
QString read_response(SerialLink& port, const QByteArray& request);

// Reply checks shared by the commands.
// Status: characters 6-7 of the reply text.
QString reply_status(const QString& reply);
// Frame check: the last two characters against fcs_calc of the rest. A reply
// of fewer than three bytes fails.
bool reply_fcs_ok(const QString& reply);
// Characters 2-7 (CMD0, CMD1, status), as failure messages quote a reply.
QString reply_code(const QString& reply);
