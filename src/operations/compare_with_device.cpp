/*
 * Compares a content file with what a coordinator holds, writing nothing. compare_with_device
 * checks and parses the file into FileValue rows, opens the port with the read settings and hands
 * the rows to compare_on. compare_on reads each value through read_device_value, sets aside those
 * that match, then confirms their replies before tallying each region. A port error anywhere
 * replaces the result with an empty one, so done stays false.
 */
#include "operations/compare_with_device.h"

#include <QHash>
#include <memory>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/multi_page_commands.h"
#include "device/nv_values.h"
#include "device/osal_commands.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/text_lines.h"
#include "operations/flow_support.h"
#include "operations/port_access.h"
#include "operations/run.h"

namespace {

// One value of the content file to compare.
struct FileValue {
    QString region;
    // True for a table entry: field 3 is its sub id and field 5 its value; an OSAL item has its
    // item in field 1 and its value in field 3.
    bool table = false;
    QStringList fields;
};

// What the device holds of one value: "" when it lacks it; `read` false when
// it could not be read (its read logged why).
struct DeviceValue {
    bool read = false;
    bool held = false;
    QString value;
    // The replies' request ids, passed to doubt_problem when the value compared equal.
    QList<quint64> requests;
};

DeviceValue read_device_value(OutputLog& log, SerialLink& port, const FileValue& v) {
    DeviceValue d;
    if (!v.table) {
        // An item the device lacks is refused with status 02: not a failure
        // of the comparison but an absent value. The read says so in its own
        // words, which would read like a fault here, so it reports to a log
        // of its own first.
        struct Kept : OutputLog {
            void append_line(const QString& line) override { lines.append(line); }
            void clear_log() override { lines.clear(); }
            int line_count() const override { return static_cast<int>(lines.size()); }
            QString line(int i) const override { return lines.value(i); }
            QStringList lines;
        } kept;
        const ValueRead got = read_osal_value(kept, port, v.region, v.fields.at(1));
        d.requests = got.requests;
        // Only a read that neither succeeded nor found the item absent copies the kept lines to
        // the real log; an absent item gives read true and held false.
        if (!got.read && !got.absent) {
            for (const QString& line : kept.lines) {
                log.append_line(line);
            }
            return d;
        }
        d.read = true;
        d.held = got.read;
        d.value = got.value;
        return d;
    }
    unsigned sub = 0;
    read_hex_field(QStringLiteral("sub id"), v.fields.at(3), 0xFFFF, sub);
    // Length 0: the entry is measured, so one the device holds longer than
    // the file's shows whole.
    const TableValues got =
        read_table_values(log, port, v.region, v.fields.at(1), v.fields.at(2), v.fields.at(3),
                          QStringLiteral("0x0"), QString::number(sub + 1));
    if (got.failed > 0) {
        return d;
    }
    d.read = true;
    // Held only when exactly one entry came back.
    d.held = got.entries.size() == 1;
    if (d.held) {
        d.value = got.entries.first().value;
        d.requests = got.entries.first().requests;
    }
    return d;
}

// The entry label of messages, e.g. sub id "3" gives "0x0003"; "" for an OSAL item.
QString entry_of(const FileValue& v) {
    if (!v.table) {
        return QString();
    }
    unsigned sub = 0;
    read_hex_field(QStringLiteral("sub id"), v.fields.at(3), 0xFFFF, sub);
    return QStringLiteral("0x") + hex4(sub).toUpper();
}

// Compares every value of `values` on the open port.
void compare_on(OutputLog& log, SerialLink& port, const QString& named,
                const QList<FileValue>& values, Comparison& c) {
    // Regions in first-seen order, so the per-region lines follow the file.
    QStringList regions;
    QHash<QString, int> held;                          // values the device holds, per region
    QHash<QString, int> count;                         // values in the file, per region
    QHash<QString, bool> differs;                      // per region
    QHash<QString, QStringList> entries;               // entries that differ, per region
    QList<QPair<ComparedValue, QList<quint64>>> same;  // to confirm
    for (const FileValue& v : values) {
        if (!regions.contains(v.region)) {
            regions.append(v.region);
        }
        ++count[v.region];
        const DeviceValue d = read_device_value(log, port, v);
        // Only the file's value is lowercased; the device's text is compared unchanged.
        const QString in_file = v.fields.at(v.table ? 5 : 3).toLower();
        if (d.held) {
            ++held[v.region];
        }
        // A value matches only when it was read, is held and has equal text. Otherwise it is
        // listed as a difference: "(could not be read)" when the read failed, or the device's
        // value ("" when absent).
        if (d.read && d.held && d.value == in_file) {
            same.append({ComparedValue{v.region, entry_of(v), d.value, in_file}, d.requests});
            continue;
        }
        differs[v.region] = true;
        if (v.table) {
            entries[v.region].append(entry_of(v));
        }
        c.differences.append(ComparedValue{v.region, entry_of(v),
                                           d.read ? d.value : QStringLiteral("(could not be read)"),
                                           in_file});
    }
    // Values that compared equal count only when their replies came once.
    if (!same.isEmpty()) {
        // settle is tried a second time when the first attempt fails; if both fail, every matching
        // value is marked "(not confirmed)".
        const bool settled = settle(port) || settle(port);
        for (const auto& [value, requests] : same) {
            if (settled && doubt_problem(port, requests).isEmpty()) {
                continue;
            }
            differs[value.region] = true;
            if (!value.entry.isEmpty()) {
                entries[value.region].append(value.entry);
            }
            ComparedValue unsure = value;
            unsure.on_device = QStringLiteral("(not confirmed)");
            c.differences.append(unsure);
        }
    }
    for (const QString& region : regions) {
        // held counts only held values, so a region whose two values are one unread and one
        // missing is still absent, not different.
        if (held.value(region) == 0) {
            ++c.absent;
            update_output(log, QStringLiteral("Absent on %1: %2").arg(named, region));
        } else if (differs.value(region)) {
            ++c.different;
            QString line = QStringLiteral("Differs on %1: %2").arg(named, region);
            if (!entries.value(region).isEmpty()) {
                line += QStringLiteral(" (entries %1)").arg(entries.value(region).join(", "));
            }
            update_output(log, line);
        } else {
            ++c.equal;
        }
    }
    update_output(log, QStringLiteral("Compare: %1 equal, %2 different, %3 absent on %4.")
                           .arg(c.equal)
                           .arg(c.different)
                           .arg(c.absent)
                           .arg(named));
    // Set only after the summary; a PortError before this makes the caller discard the whole
    // result.
    c.done = true;
}

}  // namespace

Comparison compare_with_device(OutputLog& log, const PortAccess& access, const QString& port,
                               const QString& content_file, MultiPageKeywords& keywords) {
    Comparison c;
    QStringList lines;
    QString error;
    // Either check returning true stops before the port is touched.
    if (prelim_file_check(log, content_file) ||
        write_file_format_check(log, content_file, keywords)) {
        return c;
    }
    if (!read_text_lines(content_file, lines, &error)) {
        update_output(
            log, QStringLiteral("Could not read %1: %2").arg(file_name_of(content_file), error));
        return c;
    }
    QList<FileValue> values;
    for (const QString& line : lines) {
        const QStringList f = split_fields(line);
        // split_fields always yields a first field; blank rows and the header row carry no value.
        if (f.at(0).isEmpty() || f.at(0) == kHeaderName) {
            continue;
        }
        FileValue v;
        v.region = strip_clone_mark(f.at(0));
        // The keyword test uses the name with its clone mark still on.
        v.table = f.size() >= 6 && keywords.matches(f.at(0));
        v.fields = f;
        // Non-table rows with fewer than four fields lack field 3 and are dropped.
        if (v.table || f.size() >= 4) {
            values.append(v);
        }
    }

    // Without a device_path function the display name serves as the path.
    const QString path = access.device_path ? access.device_path(port) : port;
    const QString named = port_as_named(access.platform, port, path);
    std::unique_ptr<SerialLink> link;
    try {
        link = access.open_port(path, read_port_settings());
    } catch (const PortError&) {
        link.reset();
    }
    if (!link) {
        log.clear_log();
        update_output(log, port_inaccessible_line(named));
        return c;
    }
    try {
        compare_on(log, *link, named, values, c);
    } catch (const PortError& e) {
        update_output(log, port_lost_line(named, path, e));
        // Counts gathered before the loss are discarded with the rest.
        c = Comparison();
    }
    return c;
}
