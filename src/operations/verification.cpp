/*
 * Reads back the values a write flow confirmed and decides, region by region, whether the device
 * holds what was sent. read_back fetches one value, either an OSAL item or a single table entry,
 * and compares its bytes with what was sent. verify_after_writing reads every value outside the
 * skipped regions, advancing the bar once per value. A match is only trusted after the port
 * settles and its requests raise no doubt. Each region with any differing value then gets one
 * failure line, in the order regions were first written.
 */
#include "operations/verification.h"

#include <QHash>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/multi_page_commands.h"
#include "device/nv_values.h"
#include "device/osal_commands.h"

namespace {

// What one value read back as.
struct ReadBack {
    // True only when the read succeeded and the bytes matched.
    bool same = false;
    // Request ids of the read, checked later with doubt_problem before a match is trusted.
    QList<quint64> requests;
};

// A whole value must match exactly. Otherwise only the start must match: if 3 bytes AA BB CC were
// sent, the device holding AA BB CC DD still matches.
bool matches(const WrittenValue& sent, const QByteArray& device_order) {
    return sent.whole ? device_order == sent.bytes : device_order.startsWith(sent.bytes);
}

ReadBack read_back(FlowContext& flow, const WrittenValue& sent) {
    ReadBack back;
    if (!sent.table) {
        const ValueRead got = read_osal_value(flow.log, flow.port, sent.region, sent.item_id);
        back.requests = got.requests;
        // A failed read leaves same false, so the value counts as differing.
        back.same = got.read && matches(sent, value_to_device_bytes(got.value));
        return back;
    }
    unsigned sub = 0;
    // The parsed sub id sets the last argument: sub id 0x0003 passes "4".
    read_hex_field(QStringLiteral("sub id"), sent.sub_id, 0xFFFF, sub);
    // Length 0: the entry is measured, not read for the length written, so
    // an entry the device holds longer (its old tail kept behind the value
    // written) reads back as it stands.
    const TableValues got =
        read_table_values(flow.log, flow.port, sent.region, sent.item_id, sent.sys_id, sent.sub_id,
                          QStringLiteral("0x0"), QString::number(sub + 1));
    for (const EntryValue& entry : got.entries) {
        back.requests += entry.requests;
    }
    // Exactly one entry must come back; none or several count as differing.
    back.same =
        got.entries.size() == 1 && matches(sent, value_to_device_bytes(got.entries.first().value));
    return back;
}

// Names an entry in a failure line by its sub id as upper-case hex after "0x".
QString entry_text(const WrittenValue& sent) {
    unsigned sub = 0;
    read_hex_field(QStringLiteral("sub id"), sent.sub_id, 0xFFFF, sub);
    return QStringLiteral("0x") + hex4(sub).toUpper();
}

}  // namespace

QString verified_line(int regions) {
    return QStringLiteral("Verified: %1 region(s) read back as written.").arg(regions);
}

Verification verify_after_writing(FlowContext& flow, BarSpan span,
                                  const QList<WrittenValue>& written, const QStringList& skipped) {
    // Skipped regions were already counted as not written, so none of their values is read.
    QList<int> to_read;  // indexes into `written`
    for (int i = 0; i < written.size(); ++i) {
        if (!skipped.contains(written.at(i).region)) {
            to_read.append(i);
        }
    }
    ProgressSteps bar(flow.progress, span, static_cast<int>(to_read.size()));
    QStringList regions;  // in the order written
    QHash<QString, QStringList> differing_entries;
    QStringList differing;
    QList<QPair<int, QList<quint64>>> read;  // index into `written`, requests
    for (const int i : to_read) {
        const WrittenValue& sent = written.at(i);
        // A region is listed before its read, so one whose values all differ still gets a line.
        if (!regions.contains(sent.region)) {
            regions.append(sent.region);
        }
        const ReadBack back = read_back(flow, sent);
        bar.advance();
        if (back.same) {
            read.append({i, back.requests});
            continue;
        }
        if (!differing.contains(sent.region)) {
            differing.append(sent.region);
        }
        if (sent.table) {
            differing_entries[sent.region].append(entry_text(sent));
        }
    }
    // Values that read back as sent count only when their replies came once.
    const bool settled = read.isEmpty() || settle(flow.port) || settle(flow.port);
    for (const auto& [index, requests] : read) {
        const WrittenValue& sent = written.at(index);
        // A non-empty doubt_problem means the replies did not come exactly once, so the match is
        // not trusted.
        if (settled && doubt_problem(flow.port, requests).isEmpty()) {
            continue;
        }
        if (!differing.contains(sent.region)) {
            differing.append(sent.region);
        }
        if (sent.table) {
            differing_entries[sent.region].append(entry_text(sent));
        }
    }

    for (const QString& region : regions) {
        if (!differing.contains(region)) {
            continue;
        }
        const QStringList entries = differing_entries.value(region);
        QString line =
            QStringLiteral("Failure: %1 reads back differently after writing").arg(region);
        if (!entries.isEmpty()) {
            // One entry gives " (entry 0x0002)"; two give " (entries 0x0002, 0x0005)".
            line += QStringLiteral(" (entr%1 %2)")
                        .arg(entries.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"),
                             entries.join(QStringLiteral(", ")));
        }
        update_output(flow.log, line);
    }
    Verification v;
    // differing only ever holds names taken from regions, so this count never goes below zero.
    v.verified = static_cast<int>(regions.size() - differing.size());
    for (const QString& region : regions) {
        if (differing.contains(region)) {
            v.differing.append(region);
        }
    }
    return v;
}
