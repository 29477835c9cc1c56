/*
 * Builds request frames byte by byte and checks replies given as lower-case hex text without the
 * SOF. The FCS is an XOR taken over hex text two digits at a time, so request_finish turns the
 * bytes after the SOF into hex before computing it.
 */
#include "device/frames.h"

#include "core/output_log.h"
#include "device/reply_reader.h"
#include "device/serial_link.h"

QByteArray frame_append(QByteArray request, const QString& field) {
    bool ok = false;
    // A field that does not parse gives 0, and only the low 16 bits are appended: "1234" adds
    // 0x34, then 0x12.
    const unsigned value = field.toUInt(&ok, 16);
    request.append(static_cast<char>(value & 0xFF));
    request.append(static_cast<char>((value >> 8) & 0xFF));
    return request;
}

int fcs_calc(const QString& hex_text) {
    int fcs = 0;
    // A trailing odd digit is skipped.
    for (int i = 0; i + 1 < hex_text.size(); i += 2) {
        bool ok = false;
        fcs ^= hex_text.mid(i, 2).toInt(&ok, 16);
    }
    return fcs;
}

QByteArray request_start(int len, int cmd0, int cmd1) {
    QByteArray r;
    r.append(static_cast<char>(kSof));
    r.append(static_cast<char>(len));
    r.append(static_cast<char>(cmd0));
    r.append(static_cast<char>(cmd1));
    return r;
}

QByteArray request_finish(QByteArray request) {
    const QString text = QString::fromLatin1(request.mid(1).toHex());
    request.append(static_cast<char>(fcs_calc(text)));
    return request;
}

void send_request(SerialLink& port, const QByteArray& request) {
    port.write_bytes(request);
}

QString read_response(SerialLink& port, const QByteArray& request) {
    return read_reply_to(port, request).text;
}

QString reply_status(const QString& reply) {
    // Reply text starts at LEN, so characters 2-5 are CMD0 and CMD1 and 6-7 are the first data
    // byte.
    return reply.mid(6, 2);
}

bool reply_fcs_ok(const QString& reply) {
    if (reply.size() < 6) {
        return false;
    }
    bool ok = false;
    const int received = reply.right(2).toInt(&ok, 16);
    return ok && fcs_calc(reply.left(reply.size() - 2)) == received;
}

QString reply_code(const QString& reply) {
    return reply.mid(2, 6);
}
