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
// Reads and writes name their offset in one byte.
constexpr unsigned kMaxOffset = 0xFF;
// A read reply this long may have been cut by what one reply carries: the
// item's length is asked for, and the rest read at offsets.
constexpr int kMayBeCut = 0x80;

// The length text that stands for the group table (item 0x0042) in files
// written before whole lengths were read: it is written as 0xDB bytes. Only
// this lower-case text, and only for that item: any other item of 0xF7 bytes
// is written whole. The write starts at offset 0, so the bytes kept are the
// item's first 0xDB bytes: the ones that travel first, i.e. the last 438
// digits of the value text (shown most significant byte first).
const char* const kShortenedLengthText = "0xf7";
constexpr unsigned kShortenedItem = 0x0042;
constexpr unsigned kShortenedLength = 0xDB;
constexpr int kShortenedDroppedDigits = 56;

struct LengthRead {
    QString length;  // as take_length_reply gives it
    quint64 request = 0;
};

LengthRead query_length(SerialLink& port, unsigned item) {
    QByteArray request = request_start(0x02, kCmd0, kLengthCmd1);
    request = frame_append(request, hex4(item));
    request = request_finish(request);
    const Exchange got = send_and_read(port, request, Attempts::Twice);
    return {take_length_reply(got.reply), got.serial};
}

// Sends a request whose reply carries a status; a status 01 ("try again")
// gets one more try.
Exchange send_with_status(SerialLink& port, const QByteArray& request) {
    Exchange got = send_and_read(port, request, Attempts::Twice);
    if (got.usable && reply_status(got.reply) == QLatin1String("01")) {
        const Exchange again = send_and_read(port, request, Attempts::Twice);
        if (again.serial != 0) {
            got = again;
        }
    }
    return got;
}

// Reads the item's bytes from `offset` on and appends them (device order)
// to `device_order`. False, with its line logged, when no good reply came.
bool read_piece(OutputLog& log, SerialLink& port, const QString& region, unsigned item,
                unsigned offset, QString& device_order, ValueRead& got) {
    QByteArray request = request_start(0x03, kCmd0, kReadCmd1);
    request = frame_append(request, hex4(item));
    request.append(static_cast<char>(offset));
    request = request_finish(request);

    const Exchange sent = send_with_status(port, request);
    if (sent.serial != 0) {
        got.requests.append(sent.serial);
    }
    const QString& reply = sent.reply;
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
        device_order += r.value;
        return true;
    }
    if (status == QLatin1String("01")) {
        write_func(log, QStringLiteral("Failure: Please re-try the operation %1 Message Received "
                                       "was %2")
                            .arg(region, reply));
    } else if (status == QLatin1String("02")) {
        got.absent = offset == 0;
        write_func(log, read_failure(region, reply_code(reply)));
    } else {
        write_func(log, read_failure(region, QStringLiteral("status %1").arg(status)));
    }
    return false;
}

// Reads on at offsets until `device_order` holds `whole` bytes.
bool read_rest(OutputLog& log, SerialLink& port, const QString& region, unsigned item,
               unsigned whole, QString& device_order, ValueRead& got) {
    auto have = [&] { return static_cast<unsigned>(device_order.size() / 2); };
    if (have() > whole) {
        write_func(log, read_failure(region, QStringLiteral("0x%1 bytes came, its length is 0x%2")
                                                 .arg(length_text(have()), length_text(whole))));
        return false;
    }
    while (have() < whole) {
        if (have() > kMaxOffset) {
            write_func(log, read_failure(region, QStringLiteral("its 0x%1 bytes reach past what "
                                                                "reads at offsets reach")
                                                     .arg(length_text(whole))));
            return false;
        }
        const unsigned before = have();
        if (!read_piece(log, port, region, item, before, device_order, got)) {
            return false;
        }
        if (have() == before || have() > whole) {
            write_func(log,
                       read_failure(region, QStringLiteral("the read at offset 0x%1 did not "
                                                           "fit its length 0x%2")
                                                .arg(length_text(before), length_text(whole))));
            return false;
        }
    }
    return true;
}

}  // namespace

QString sys_osal_nv_length(SerialLink& port, const QString& item_id) {
    unsigned item = 0;
    if (!read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item).isEmpty()) {
        return QStringLiteral("0");
    }
    return query_length(port, item).length;
}

ValueRead read_osal_value(OutputLog& log, SerialLink& port, const QString& region,
                          const QString& item_id) {
    ValueRead got;
    unsigned item = 0;
    const QString problem = read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item);
    if (!problem.isEmpty()) {
        write_func(log, read_failure(region, problem));
        return got;
    }
    QString device_order;
    if (!read_piece(log, port, region, item, 0, device_order, got)) {
        return got;
    }
    if (device_order.size() / 2 >= kMayBeCut) {
        const LengthRead whole = query_length(port, item);
        if (whole.request != 0) {
            got.requests.append(whole.request);
        }
        if (whole.length == QLatin1String("0")) {
            write_func(log, QStringLiteral("Failure: Could not read the length of %1").arg(region));
            return got;
        }
        if (!read_rest(log, port, region, item, whole.length.toUInt(nullptr, 16), device_order,
                       got)) {
            return got;
        }
    }
    got.read = true;
    got.length = length_text(static_cast<unsigned>(device_order.size() / 2));
    got.value = reverse_hex_pairs(device_order);
    return got;
}

bool sys_osal_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                      const QString& item_id, QIODevice& content, int width, bool clone) {
    ValueRead got = read_osal_value(log, port, region, item_id);
    if (!got.read) {
        return false;
    }
    QString problem = confirm_replies(port, got.requests);
    if (problem == QLatin1String(kSecondReply)) {
        // A reply that came twice may be a one-off: once more.
        got = read_osal_value(log, port, region, item_id);
        if (!got.read) {
            return false;
        }
        problem = confirm_replies(port, got.requests);
    }
    if (!problem.isEmpty()) {
        write_func(log, read_failure(region, problem));
        return false;
    }
    unsigned item = 0;
    read_hex_field(QStringLiteral("item id"), item_id, 0xFFFF, item);
    content.write(
        encode_text(osal_row(region, width, static_cast<int>(item), got.length, got.value, clone)));
    write_func(log, QStringLiteral("Success: Data Read for %1").arg(region));
    return true;
}

WriteSent write_osal_value(OutputLog& log, SerialLink& port, const QString& region,
                           const QString& item_id, const QString& length, const QString& value) {
    WriteSent sent;
    unsigned item = 0;
    unsigned stated = 0;
    QString problem =
        first_problem({{"item id", item_id, 0xFFFF, item}, {"length", length, 0xFFFF, stated}});
    if (problem.isEmpty()) {
        problem = value_text_problem(value);
    }
    QString sent_value = value;
    unsigned sent_length = stated;
    if (item == kShortenedItem && length == QLatin1String(kShortenedLengthText)) {
        sent_length = kShortenedLength;
        sent_value.remove(0,
                          std::min<int>(kShortenedDroppedDigits, static_cast<int>(value.size())));
    }
    // The last piece starts at an offset of one byte.
    if (problem.isEmpty() && sent_length > kMaxWriteBytes &&
        (sent_length - 1) / kMaxWriteBytes * kMaxWriteBytes > kMaxOffset) {
        problem = QStringLiteral("length %1 reaches past what writes at offsets reach").arg(length);
    }
    // The value is measured against the length as given: "0xf7" takes a
    // 247-byte value, which the shortening above turns into 219 bytes.
    if (problem.isEmpty()) {
        problem = value_length_problem(value, stated, length);
    }
    if (!problem.isEmpty()) {
        write_func(log, write_failure(region, problem));
        return sent;
    }

    const QByteArray bytes = value_to_device_bytes(sent_value);
    sent.bytes = bytes;
    sent.whole = sent_length == stated;
    unsigned offset = 0;
    do {
        const unsigned piece = std::min(kMaxWriteBytes, sent_length - offset);
        QByteArray request = request_start(static_cast<int>(piece + 4), kCmd0, kWriteCmd1);
        request = frame_append(request, hex4(item));
        request.append(static_cast<char>(offset));
        request.append(static_cast<char>(piece));
        request.append(bytes.mid(static_cast<int>(offset), static_cast<int>(piece)));
        request = request_finish(request);
        const Exchange got = send_and_read(port, request, Attempts::Twice);
        if (got.serial != 0) {
            sent.requests.append(got.serial);
        }
        sent.unanswered = got.reply.isEmpty();
        if (!write_confirmed(log, region, got.reply)) {
            return sent;
        }
        offset += piece;
    } while (offset < sent_length);
    sent.confirmed = true;
    return sent;
}

bool sys_osal_nv_write(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& length, const QString& value) {
    const WriteSent sent = write_osal_value(log, port, region, item_id, length, value);
    if (!sent.confirmed) {
        return false;
    }
    const QString problem = confirm_replies(port, sent.requests);
    if (!problem.isEmpty()) {
        write_func(log, write_failure(region, problem));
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

    const QString reply = send_and_read(port, request, Attempts::Twice).reply;
    if (reply.isEmpty()) {
        return false;
    }
    const QString status = reply_status(reply);
    return (status == QLatin1String("09") || status == QLatin1String("00")) && reply_fcs_ok(reply);
}
