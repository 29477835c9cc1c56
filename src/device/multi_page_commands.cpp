#include "device/multi_page_commands.h"

#include <QIODevice>
#include <algorithm>
#include <initializer_list>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/nv_values.h"
#include "device/serial_link.h"
#include "files/content_rows.h"
#include "files/text_lines.h"

namespace {

constexpr int kCmd0 = 0x21;
constexpr int kLengthCmd1 = 0x32;
constexpr int kReadCmd1 = 0x33;
constexpr int kUpdateCmd1 = 0x35;

// The length query names this system id whatever the region's own.
constexpr char kLengthQuerySysId = 0x01;

// LEN is one byte and an update spends six of it on the ids and the length.
constexpr unsigned kMaxUpdateBytes = 0xF9;

constexpr unsigned kLastSubId = 0xFFFF;

QString read_failure(const QString& region) {
    return QStringLiteral("Failure: Could not read from: %1").arg(region);
}

// The entry count as a number, capped just past the last sub id. False when
// it is not decimal digits.
bool read_entry_count(const QString& text, unsigned& count) {
    if (text.isEmpty()) {
        return false;
    }
    unsigned long long n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        n = std::min<unsigned long long>(n * 10 + (c.unicode() - u'0'), kLastSubId + 2ULL);
    }
    count = static_cast<unsigned>(n);
    return true;
}

}  // namespace

QString sys_nv_length(SerialLink& port, const QString& /*region*/, const QString& item_id,
                      const QString& sub_id) {
    unsigned item = 0;
    unsigned sub = 0;
    if (!first_problem({{"item id", item_id, 0xFFFF, item}, {"sub id", sub_id, 0xFFFF, sub}})
             .isEmpty()) {
        return QStringLiteral("0");
    }
    QByteArray request = request_start(0x05, kCmd0, kLengthCmd1);
    request.append(kLengthQuerySysId);
    request = frame_append(request, hex4(item));
    request = frame_append(request, hex4(sub));
    request = request_finish(request);
    return take_length_reply(send_and_read(port, request));
}

EntriesRead sys_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                        const QString& item_id, const QString& sys_id, const QString& start_sub_id,
                        const QString& length, const QString& entry_count, QIODevice& content,
                        int width, bool clone) {
    unsigned item = 0;
    unsigned sys = 0;
    unsigned start = 0;
    unsigned len = 0;
    unsigned count = 0;
    QString problem = first_problem({{"item id", item_id, 0xFFFF, item},
                                     {"system id", sys_id, 0xFF, sys},
                                     {"sub id", start_sub_id, 0xFFFF, start},
                                     {"length", length, 0xFF, len}});
    if (problem.isEmpty() && !read_entry_count(entry_count, count)) {
        problem = QStringLiteral("entry count is not a decimal number");
    }
    if (!problem.isEmpty()) {
        write_func(log, QStringLiteral("%1 (%2)").arg(read_failure(region), problem));
        return {};
    }
    if (count > kLastSubId + 1 && start <= kLastSubId) {
        write_func(log, QStringLiteral("Note: entry count %1 of %2 goes past sub id 0xFFFF; "
                                       "reading up to sub id 0xFFFF")
                            .arg(entry_count, region));
        count = kLastSubId + 1;
    }

    EntriesRead got;
    for (unsigned sub = start; sub < count; ++sub) {
        QByteArray request = request_start(0x08, kCmd0, kReadCmd1);
        request.append(static_cast<char>(sys));
        request = frame_append(request, hex4(item));
        request = frame_append(request, hex4(sub));
        request.append('\0');  // offset, two bytes
        request.append('\0');
        request.append(static_cast<char>(len));
        request = request_finish(request);

        const QString reply = send_and_read(port, request);
        if (reply.isEmpty()) {
            ++got.unread;  // passed over in silence, but not read
            continue;
        }
        if (reply_status(reply) != QLatin1String("00")) {
            continue;  // missing entries are passed over in silence
        }
        const ReadReply r = take_read_reply(reply);
        if (r.ok && !r.value.isEmpty()) {
            content.write(encode_text(multi_page_row(region, width, static_cast<int>(item),
                                                     static_cast<int>(sys), static_cast<int>(sub),
                                                     r.length, reverse_hex_pairs(r.value), clone)));
            ++got.rows;
        } else {
            write_func(log, QStringLiteral("Incorrect FCS value for  %1").arg(region));
            ++got.unread;
        }
    }
    write_func(log, got.rows > 0 ? QStringLiteral("Success: Data Read for  %1").arg(region)
                                 : read_failure(region));
    return got;
}

bool sys_nv_update(OutputLog& log, SerialLink& port, const QString& region, const QString& item_id,
                   const QString& sys_id, const QString& sub_id, const QString& length,
                   const QString& value) {
    unsigned item = 0;
    unsigned sys = 0;
    unsigned sub = 0;
    unsigned len = 0;
    QString problem = first_problem({{"item id", item_id, 0xFFFF, item},
                                     {"system id", sys_id, 0xFF, sys},
                                     {"sub id", sub_id, 0xFFFF, sub},
                                     {"length", length, 0xFFFF, len}});
    if (problem.isEmpty()) {
        problem = value_text_problem(value);
    }
    if (problem.isEmpty() && len > kMaxUpdateBytes) {
        problem =
            QStringLiteral("length %1 is more than the 0xF9 bytes an update can carry").arg(length);
    }
    if (problem.isEmpty()) {
        problem = value_length_problem(value, len, length);
    }
    if (!problem.isEmpty()) {
        write_func(log, write_failure(region, problem));
        return false;
    }

    QByteArray request = request_start(static_cast<int>(len + 6), kCmd0, kUpdateCmd1);
    request.append(static_cast<char>(sys));
    request = frame_append(request, hex4(item));
    request = frame_append(request, hex4(sub));
    request.append(static_cast<char>(len));
    request.append(value_to_device_bytes(value));
    request = request_finish(request);

    return write_confirmed(log, region, send_and_read(port, request));
}
