#include "device/frames.h"

#include <QDeadlineTimer>

#include "core/output_log.h"
#include "device/serial_link.h"

QByteArray frame_append(QByteArray request, const QString& field) {
    bool ok = false;
    const unsigned value = field.toUInt(&ok, 16);
    request.append(static_cast<char>(value & 0xFF));
    request.append(static_cast<char>((value >> 8) & 0xFF));
    return request;
}

int fcs_calc(const QString& hex_text) {
    int fcs = 0;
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

namespace {

int remaining_ms(const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

QString read_response(SerialLink& port, const QByteArray& request) {
    const int want_cmd0 = request.size() > 2 ? (static_cast<unsigned char>(request[2]) | 0x40) : -1;
    const int want_cmd1 = request.size() > 3 ? static_cast<unsigned char>(request[3]) : -1;
    const QDeadlineTimer deadline(port.read_timeout_ms());

    for (;;) {
        // Hunt for a start of frame; stray bytes before it cost nothing.
        QByteArray b = port.read_bytes(1, remaining_ms(deadline));
        if (b.isEmpty()) {
            return QString();
        }
        if (static_cast<unsigned char>(b[0]) != kSof) {
            continue;
        }
        const QByteArray len_byte = port.read_bytes(1, remaining_ms(deadline));
        if (len_byte.isEmpty()) {
            return QString();  // a lone SOF
        }
        const int len = static_cast<unsigned char>(len_byte[0]);
        const QByteArray rest = port.read_bytes(len + 3, remaining_ms(deadline));
        const bool answers = rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == want_cmd0 &&
                             static_cast<unsigned char>(rest[1]) == want_cmd1;
        if (rest.size() == len + 3) {
            if (answers) {
                return QString::fromLatin1((len_byte + rest).toHex());
            }
            continue;  // someone else's frame: wait for ours
        }
        // The device stopped mid-frame. A reply that began as ours is returned
        // short and fails its frame check; anything else counts as no reply.
        if (answers || rest.size() < 2) {
            return QString::fromLatin1((len_byte + rest).toHex());
        }
        return QString();
    }
}

QString send_and_read(SerialLink& port, const QByteArray& request) {
    send_request(port, request);
    return read_response(port, request);
}

QString reply_status(const QString& reply) {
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

void write_func(OutputLog& log, const QString& message) {
    log.append_line(message);
}
