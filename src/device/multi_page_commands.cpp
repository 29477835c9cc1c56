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

QString no_rows_failure(const QString& region) {
    return QStringLiteral("Failure: Could not read from: %1").arg(region);
}

// A read reply this long may have been cut by what one reply carries.
constexpr unsigned kMayBeCut = 0x80;
// The most a read asks for at once: what one reply carries.
constexpr unsigned kMaxReadBytes = 0xF7;
// Entries in a row without any reply before a table is given up.
constexpr int kUnansweredLimit = 3;

struct Table {
    unsigned item = 0;
    unsigned sys = 0;
};

struct LengthRead {
    QString length;
    quint64 request = 0;
};

LengthRead query_length(SerialLink& port, unsigned item, unsigned sub) {
    QByteArray request = request_start(0x05, kCmd0, kLengthCmd1);
    request.append(kLengthQuerySysId);
    request = frame_append(request, hex4(item));
    request = frame_append(request, hex4(sub));
    request = request_finish(request);
    const Exchange got = send_and_read(port, request, Attempts::Twice);
    return {take_length_reply(got.reply), got.serial};
}

enum class EntryOutcome { Read, Absent, Failed, Unanswered };

// What one read of an entry at an offset got.
struct Piece {
    EntryOutcome outcome = EntryOutcome::Failed;
    QString problem;  // for the failure line
};

// Asks for `ask` bytes of the entry from `offset` on and appends what came
// (device order) to `device_order`.
Piece read_piece(SerialLink& port, const Table& t, unsigned sub, unsigned offset, unsigned ask,
                 QString& device_order, EntryValue& entry) {
    QByteArray request = request_start(0x08, kCmd0, kReadCmd1);
    request.append(static_cast<char>(t.sys));
    request = frame_append(request, hex4(t.item));
    request = frame_append(request, hex4(sub));
    request = frame_append(request, hex4(offset));
    request.append(static_cast<char>(ask));
    request = request_finish(request);

    Exchange got = send_and_read(port, request, Attempts::Twice);
    // Status 01 asks for another try. So does an entry said not to be held
    // (0A at offset 0), which is then passed over in silence: a device that
    // says so once by mistake would otherwise have the entry left out unseen.
    const QString first = got.usable ? reply_status(got.reply) : QString();
    if (first == QLatin1String("01") || (first == QLatin1String("0a") && offset == 0)) {
        const Exchange again = send_and_read(port, request, Attempts::Twice);
        if (again.serial != 0) {
            got = again;
        }
    }
    if (got.serial != 0) {
        entry.requests.append(got.serial);
    }
    const QString& reply = got.reply;
    if (reply.isEmpty()) {
        return {EntryOutcome::Unanswered, QStringLiteral("no reply")};
    }
    const QString status = reply_status(reply);
    if (reply.size() >= 10 && status != QLatin1String("00")) {
        if (status == QLatin1String("0a") && offset == 0) {
            return {EntryOutcome::Absent, QString()};
        }
        return {EntryOutcome::Failed, QStringLiteral("status %1").arg(status)};
    }
    const ReadReply r = take_read_reply(reply);
    if (!r.ok) {
        return {EntryOutcome::Failed, QStringLiteral("reply failed its check")};
    }
    if (r.value.isEmpty()) {
        return {EntryOutcome::Failed, QStringLiteral("empty value")};
    }
    device_order += r.value;
    return {EntryOutcome::Read, QString()};
}

// Reads on at offsets, without a length to go by, until a reply brings
// fewer bytes than asked for or the device has no more (status 0C, or no
// bytes).
Piece read_to_end(SerialLink& port, const Table& t, unsigned sub, QString& device_order,
                  EntryValue& entry) {
    for (;;) {
        const unsigned before = static_cast<unsigned>(device_order.size() / 2);
        if (before > 0xFFFF) {
            return {EntryOutcome::Failed, QStringLiteral("longer than offsets reach")};
        }
        QString more;
        const Piece p = read_piece(port, t, sub, before, kMaxReadBytes, more, entry);
        if (p.outcome != EntryOutcome::Read) {
            const bool at_end = p.problem == QLatin1String("status 0c") ||
                                p.problem == QLatin1String("empty value");
            return at_end ? Piece{EntryOutcome::Read, QString()} : p;
        }
        device_order += more;
        if (more.size() / 2 < static_cast<int>(kMaxReadBytes)) {
            return {EntryOutcome::Read, QString()};
        }
    }
}

// Reads one entry whole. `known` is its whole length when known (the first
// entry, measured for the region), or -1; `ask` what the first read asks for.
// The length query names system id 0x01 whatever the table's, so only such
// tables are measured; entries of others are read on until they end.
Piece read_entry(SerialLink& port, const Table& t, unsigned sub, long known, unsigned ask,
                 EntryValue& entry) {
    QString device_order;
    auto have = [&] { return static_cast<unsigned>(device_order.size() / 2); };
    const bool measurable = t.sys == static_cast<unsigned>(kLengthQuerySysId);
    if (!measurable) {
        Piece p = read_piece(port, t, sub, 0, std::max(ask, 1u), device_order, entry);
        if (p.outcome == EntryOutcome::Read && (have() >= ask || have() >= kMayBeCut)) {
            p = read_to_end(port, t, sub, device_order, entry);
        }
        if (p.outcome != EntryOutcome::Read) {
            return p;
        }
        entry.sub = sub;
        entry.length = length_text(have());
        entry.value = reverse_hex_pairs(device_order);
        return p;
    }
    auto measure = [&]() -> Piece {
        const LengthRead whole = query_length(port, t.item, sub);
        if (whole.request != 0) {
            entry.requests.append(whole.request);
        }
        if (whole.length == QLatin1String("0")) {
            return {EntryOutcome::Failed, QStringLiteral("no usable reply to its length query")};
        }
        known = whole.length.toLong(nullptr, 16);
        return {EntryOutcome::Read, QString()};
    };
    if (ask == 0) {
        // The region's first entry is empty or missing: each entry is measured.
        const Piece m = measure();
        if (m.outcome != EntryOutcome::Read) {
            return m;
        }
        if (known == 0) {
            return {EntryOutcome::Absent, QString()};
        }
        ask = static_cast<unsigned>(std::min<long>(known, kMaxReadBytes));
    }
    Piece p = read_piece(port, t, sub, 0, ask, device_order, entry);
    if (p.outcome != EntryOutcome::Read) {
        return p;
    }
    // A reply that filled what was asked may have more behind it.
    if (known < 0 && (have() >= ask || have() >= kMayBeCut)) {
        const Piece m = measure();
        if (m.outcome != EntryOutcome::Read) {
            return m;
        }
    }
    if (known >= 0 && have() > static_cast<unsigned long>(known)) {
        return {EntryOutcome::Failed,
                QStringLiteral("0x%1 bytes came, its length is 0x%2")
                    .arg(length_text(have()), length_text(static_cast<unsigned>(known)))};
    }
    while (known >= 0 && have() < static_cast<unsigned long>(known)) {
        const unsigned before = have();
        const unsigned rest = static_cast<unsigned>(known) - before;
        p = read_piece(port, t, sub, before, std::min(rest, kMaxReadBytes), device_order, entry);
        if (p.outcome != EntryOutcome::Read) {
            return p.outcome == EntryOutcome::Absent
                       ? Piece{EntryOutcome::Failed, QStringLiteral("status 0a")}
                       : p;
        }
        if (have() == before || have() > static_cast<unsigned long>(known)) {
            return {EntryOutcome::Failed,
                    QStringLiteral("the read at offset 0x%1 did not fit its length 0x%2")
                        .arg(length_text(before), length_text(static_cast<unsigned>(known)))};
        }
    }
    entry.sub = sub;
    entry.length = length_text(have());
    entry.value = reverse_hex_pairs(device_order);
    return {EntryOutcome::Read, QString()};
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

QString entry_read_failure(const QString& region, unsigned sub, const QString& problem) {
    return QStringLiteral("Failure: Could not read %1 entry 0x%2 (%3)")
        .arg(region, hex4(sub).toUpper(), problem);
}

QString sys_nv_length(SerialLink& port, const QString& /*region*/, const QString& item_id,
                      const QString& sub_id) {
    unsigned item = 0;
    unsigned sub = 0;
    if (!first_problem({{"item id", item_id, 0xFFFF, item}, {"sub id", sub_id, 0xFFFF, sub}})
             .isEmpty()) {
        return QStringLiteral("0");
    }
    return query_length(port, item, sub).length;
}

TableValues read_table_values(OutputLog& log, SerialLink& port, const QString& region,
                              const QString& item_id, const QString& sys_id,
                              const QString& start_sub_id, const QString& length,
                              const QString& entry_count) {
    Table t;
    unsigned start = 0;
    unsigned len = 0;
    unsigned count = 0;
    QString problem = first_problem({{"item id", item_id, 0xFFFF, t.item},
                                     {"system id", sys_id, 0xFF, t.sys},
                                     {"sub id", start_sub_id, 0xFFFF, start},
                                     {"length", length, 0xFFFF, len}});
    if (problem.isEmpty() && !read_entry_count(entry_count, count)) {
        problem = QStringLiteral("entry count is not a decimal number");
    }
    TableValues got;
    if (!problem.isEmpty()) {
        write_func(log, QStringLiteral("%1 (%2)").arg(no_rows_failure(region), problem));
        got.failed = 1;
        got.refused = true;
        return got;
    }
    if (count > kLastSubId + 1 && start <= kLastSubId) {
        write_func(log, QStringLiteral("Note: entry count %1 of %2 goes past sub id 0xFFFF; "
                                       "reading up to sub id 0xFFFF")
                            .arg(entry_count, region));
        count = kLastSubId + 1;
    }

    int unanswered_in_row = 0;
    for (unsigned sub = start; sub < count; ++sub) {
        EntryValue entry;
        // The first entry's length is the one measured for the region.
        const long known = sub == start && t.sys == static_cast<unsigned>(kLengthQuerySysId)
                               ? static_cast<long>(len)
                               : -1;
        const Piece p = read_entry(port, t, sub, known, std::min(len, kMaxReadBytes), entry);
        unanswered_in_row = p.outcome == EntryOutcome::Unanswered ? unanswered_in_row + 1 : 0;
        switch (p.outcome) {
            case EntryOutcome::Read:
                got.entries.append(entry);
                break;
            case EntryOutcome::Absent:
                break;
            case EntryOutcome::Failed:
            case EntryOutcome::Unanswered:
                write_func(log, entry_read_failure(region, sub, p.problem));
                ++got.failed;
                break;
        }
        if (unanswered_in_row == kUnansweredLimit && sub + 1 < count) {
            write_func(log, QStringLiteral("Failure: Could not read %1 entries 0x%2 to 0x%3 (no "
                                           "reply to %4 entries in a row; the rest of the "
                                           "table was given up)")
                                .arg(region, hex4(sub + 1).toUpper(), hex4(count - 1).toUpper())
                                .arg(kUnansweredLimit));
            got.failed += static_cast<int>(count - sub - 1);
            break;
        }
    }
    return got;
}

EntriesRead sys_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                        const QString& item_id, const QString& sys_id, const QString& start_sub_id,
                        const QString& length, const QString& entry_count, QIODevice& content,
                        int width, bool clone) {
    TableValues got =
        read_table_values(log, port, region, item_id, sys_id, start_sub_id, length, entry_count);
    EntriesRead done;
    done.unread = got.failed;
    if (got.refused) {
        return done;
    }
    if (!got.entries.isEmpty()) {
        if (!settle(port) && !settle(port)) {
            write_func(log, read_failure(region, QStringLiteral("no reply to the check that "
                                                                "follows")));
            done.unread += static_cast<int>(got.entries.size());
            return done;
        }
    }
    Table t;
    first_problem({{"item id", item_id, 0xFFFF, t.item}, {"system id", sys_id, 0xFF, t.sys}});
    for (EntryValue entry : got.entries) {
        QString problem = doubt_problem(port, entry.requests);
        if (!problem.isEmpty()) {
            // A reply that came twice may be a one-off: the entry is read
            // once more, alone, and settled on its own. Its length is
            // measured afresh: the region's is its first entry's, and the
            // one this entry got may be the doubted reply.
            const TableValues again = read_table_values(
                log, port, region, item_id, sys_id, QStringLiteral("0x") + hex4(entry.sub),
                QStringLiteral("0x0"), QString::number(entry.sub + 1));
            if (again.entries.size() == 1) {
                entry = again.entries.first();
                problem = confirm_replies(port, entry.requests);
            } else if (again.failed > 0) {
                ++done.unread;  // its read named it
                continue;
            }
        }
        if (!problem.isEmpty()) {
            write_func(log, entry_read_failure(region, entry.sub, problem));
            ++done.unread;
            continue;
        }
        content.write(encode_text(
            multi_page_row(region, width, static_cast<int>(t.item), static_cast<int>(t.sys),
                           static_cast<int>(entry.sub), entry.length, entry.value, clone)));
        ++done.rows;
    }
    if (done.rows == 0) {
        write_func(log, no_rows_failure(region));
    } else if (done.unread == 0) {
        write_func(log, QStringLiteral("Success: Data Read for  %1").arg(region));
    }
    return done;
}

WriteSent update_entry(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& sys_id, const QString& sub_id,
                       const QString& length, const QString& value) {
    WriteSent sent;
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
    // An update has no offset: a value longer than one frame carries cannot
    // be written whole.
    if (problem.isEmpty() && len > kMaxUpdateBytes) {
        problem =
            QStringLiteral("length %1 is more than the 0xF9 bytes an update can carry").arg(length);
    }
    if (problem.isEmpty()) {
        problem = value_length_problem(value, len, length);
    }
    if (!problem.isEmpty()) {
        write_func(log, write_failure(region, problem));
        return sent;
    }

    QByteArray request = request_start(static_cast<int>(len + 6), kCmd0, kUpdateCmd1);
    request.append(static_cast<char>(sys));
    request = frame_append(request, hex4(item));
    request = frame_append(request, hex4(sub));
    request.append(static_cast<char>(len));
    sent.bytes = value_to_device_bytes(value);
    request.append(sent.bytes);
    request = request_finish(request);

    const Exchange got = send_and_read(port, request, Attempts::Twice);
    if (got.serial != 0) {
        sent.requests.append(got.serial);
    }
    sent.unanswered = got.reply.isEmpty();
    sent.confirmed = write_confirmed(log, region, got.reply);
    return sent;
}

bool sys_nv_update(OutputLog& log, SerialLink& port, const QString& region, const QString& item_id,
                   const QString& sys_id, const QString& sub_id, const QString& length,
                   const QString& value) {
    return update_entry(log, port, region, item_id, sys_id, sub_id, length, value).confirmed;
}
