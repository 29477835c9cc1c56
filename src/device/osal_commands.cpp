#include "device/osal_commands.h"

#include <QIODevice>
#include <algorithm>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/nv_values.h"
#include "device/serial_link.h"
#include "files/content_rows.h"
#include "files/text_lines.h"

namespace {

constexpr int kCmd0 = 0x21;
constexpr int kLengthCmd1 = 0x13;
constexpr int kReadCmd1 = 0x08;
constexpr int kWriteCmd1 = 0x09;
constexpr int kInitCmd1 = 0x07;

// LEN is one byte and a write spends four of it on id, offset and length.
constexpr unsigned kMaxWriteBytes = 0xFB;

// The length text that stands for the 0x0042 item: it is written as 0xDB
// bytes. Only this lower-case text. The write starts at offset 0, so the bytes
// kept are the item's first 0xDB bytes: the ones that travel first, i.e. the
// last 438 digits of the value text (shown most significant byte first).
// Keeping the first 438 digits would shift every byte 28 places down.
const char* const kShortenedLengthText = "0xf7";
constexpr unsigned kShortenedLength = 0xDB;
constexpr int kShortenedDroppedDigits = 56;

QString read_failure(const QString& region, const QString& problem) {
    return QStringLiteral("Failure: Could not read %1 (%2)").arg(region, problem);
}

}  // namespace

QString sys_osal_nv_length(SerialLink& port, const QString& item_id) {
    unsigned item = 0;
    if (!read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item).isEmpty()) {
        return QStringLiteral("0");
    }
    QByteArray request = request_start(0x02, kCmd0, kLengthCmd1);
    request = frame_append(request, hex4(item));
    request = request_finish(request);
    return take_length_reply(send_and_read(port, request));
}

bool sys_osal_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                      const QString& item_id, QIODevice& content, int width, bool clone) {
    unsigned item = 0;
    const QString problem = read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item);
    if (!problem.isEmpty()) {
        write_func(log, read_failure(region, problem));
        return false;
    }
    QByteArray request = request_start(0x03, kCmd0, kReadCmd1);
    request = frame_append(request, hex4(item));
    request.append('\0');  // offset
    request = request_finish(request);

    const QString reply = send_and_read(port, request);
    if (reply.isEmpty()) {
        write_func(log, QStringLiteral("Failure: Could not read %1(Empty Return)").arg(region));
        return false;
    }
    const QString status = reply_status(reply);
    // A reply too short to hold a status after LEN, CMD0 and CMD1 (its
    // characters 6-7 would be its FCS) fails like a bad "00" reply.
    if (status == QLatin1String("00") || reply.size() < 10) {
        const ReadReply r = take_read_reply(reply);
        if (!r.ok) {
            write_func(log, QStringLiteral("Incorrect FCS value for %1").arg(region));
            return false;
        }
        content.write(encode_text(osal_row(region, width, static_cast<int>(item), r.length,
                                           reverse_hex_pairs(r.value), clone)));
        write_func(log, QStringLiteral("Success: Data Read for %1").arg(region));
        return true;
    }
    if (status == QLatin1String("01")) {
        write_func(log, QStringLiteral("Failure: Please re-try the operation %1 Message Received "
                                       "was %2")
                            .arg(region, reply));
    } else if (status == QLatin1String("02")) {
        write_func(log, read_failure(region, reply_code(reply)));
    } else {
        write_func(log, read_failure(region, QStringLiteral("status %1").arg(status)));
    }
    return false;
}

bool sys_osal_nv_write(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& length, const QString& value) {
    unsigned item = 0;
    unsigned stated = 0;
    QString problem =
        first_problem({{"item id", item_id, 0xFFFF, item}, {"length", length, 0xFFFF, stated}});
    if (problem.isEmpty()) {
        problem = value_text_problem(value);
    }
    QString sent_value = value;
    unsigned sent_length = stated;
    if (length == QLatin1String(kShortenedLengthText)) {
        sent_length = kShortenedLength;
        sent_value.remove(0,
                          std::min<int>(kShortenedDroppedDigits, static_cast<int>(value.size())));
    }
    if (problem.isEmpty() && sent_length > kMaxWriteBytes) {
        problem =
            QStringLiteral("length %1 is more than the 0xFB bytes a write can carry").arg(length);
    }
    // The value is measured against the length as given: "0xf7" takes a
    // 247-byte value, which the shortening above turns into 219 bytes.
    if (problem.isEmpty()) {
        problem = value_length_problem(value, stated, length);
    }
    if (!problem.isEmpty()) {
        write_func(log, write_failure(region, problem));
        return false;
    }

    QByteArray request = request_start(static_cast<int>(sent_length + 4), kCmd0, kWriteCmd1);
    request = frame_append(request, hex4(item));
    request.append('\0');  // offset
    request.append(static_cast<char>(sent_length));
    request.append(value_to_device_bytes(sent_value));
    request = request_finish(request);

    if (!write_confirmed(log, region, send_and_read(port, request))) {
        return false;
    }
    write_func(log, QStringLiteral("Success: Wrote %1 to Memory").arg(region));
    return true;
}

bool sys_osal_nv_item_init(OutputLog& /*log*/, SerialLink& port, const QString& /*region*/,
                           const QString& item_id) {
    unsigned item = 0;
    if (!read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item).isEmpty()) {
        return false;
    }
    // Only these items have a known full length; initialising any other item
    // with a guessed length could create it at the wrong size.
    unsigned item_length = 0;
    if (item == 0x0021) {
        item_length = 0x0074;
    } else if (item == 0x0042) {
        item_length = 0x0142;
    } else {
        return false;
    }
    QByteArray request = request_start(0x05, kCmd0, kInitCmd1);
    request = frame_append(request, hex4(item));
    request = frame_append(request, hex4(item_length));
    request.append('\0');  // no initial data
    request = request_finish(request);

    const QString reply = send_and_read(port, request);
    if (reply.isEmpty()) {
        return false;
    }
    const QString status = reply_status(reply);
    return (status == QLatin1String("09") || status == QLatin1String("00")) && reply_fcs_ok(reply);
}
