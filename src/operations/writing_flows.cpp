#include "operations/writing_flows.h"

#include "core/output_log.h"
#include "device/multi_page_commands.h"
#include "device/osal_commands.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/text_lines.h"

namespace {

const QString kHeaderName = QStringLiteral("NV Region");

bool names_network_base(const QString& name) {
    return name.contains(QLatin1String("NIB")) || name.contains(QLatin1String("nib"));
}

void log_network_hint(OutputLog& log) {
    update_output(log, QStringLiteral("Start the NWK (Tools -> Form Network) and try again."));
}

enum class RowWrite {
    Written,
    NotWritten,  // refused or not answered by the device
    NotHex,      // Data holds a character that is not a hex digit
    TooFew,      // fewer than four fields
    PassedOver,  // an empty field: nothing to write
};

// What a flow tallies of its rows.
class Tally {
public:
    explicit Tally(WriteResult& result) : result_(result) {}

    void count(RowWrite outcome, const QString& region) {
        if (outcome == RowWrite::Written || outcome == RowWrite::PassedOver) {
            return;
        }
        ++result_.failed_rows;
        if (!result_.failed_regions.contains(region)) {
            result_.failed_regions.append(region);
        }
    }

private:
    WriteResult& result_;
};

void log_not_hex(OutputLog& log, const QString& region) {
    update_output(log, QStringLiteral("Failure: Make sure %1").arg(region));
    update_output(log, QStringLiteral("only contains hexadecimal digits"));
}

// A multi-page row: Name, Item ID, Sys ID, Sub ID, Length, Data. One success
// line per run of rows of a region, when the run's first row was written;
// `last_region` carries the region of the multi-page row handled last.
RowWrite write_multi_page_row(FlowContext& flow, const QStringList& f, bool data_required,
                              QString& last_region) {
    const QString& data = f.at(5);
    for (int i = 1; i <= 4; ++i) {
        if (f.at(i).isEmpty()) {
            return RowWrite::PassedOver;
        }
    }
    if (data_required && data.isEmpty()) {
        return RowWrite::PassedOver;
    }
    const QString region = strip_clone_mark(f.at(0));
    RowWrite outcome = RowWrite::NotHex;
    if (!check_hex(data)) {
        const bool written =
            sys_nv_update(flow.log, flow.port, region, f.at(1), f.at(2), f.at(3), f.at(4), data);
        if (written && region != last_region) {
            update_output(flow.log, QStringLiteral("Success: Wrote %1 to Memory").arg(region));
        }
        outcome = written ? RowWrite::Written : RowWrite::NotWritten;
    } else {
        log_not_hex(flow.log, region);
    }
    last_region = region;
    return outcome;
}

// An OSAL row: Name, Item ID, Length, Data. Items whose names hold "NIB" or
// "nib" (and "group" when `init_groups`) are initialised first; an item
// whose full length is unknown is not, and its write answers for itself.
RowWrite write_osal_row(FlowContext& flow, const QStringList& f, bool init_groups,
                        bool network_hint) {
    for (int i = 0; i <= 3; ++i) {
        if (f.at(i).isEmpty()) {
            return RowWrite::PassedOver;
        }
    }
    const QString region = strip_clone_mark(f.at(0));
    if (names_network_base(region) || (init_groups && region.contains(QLatin1String("group")))) {
        sys_osal_nv_item_init(flow.log, flow.port, region, f.at(1));
    }
    if (check_hex(f.at(3))) {
        log_not_hex(flow.log, region);
        return RowWrite::NotHex;
    }
    if (sys_osal_nv_write(flow.log, flow.port, region, f.at(1), f.at(2), f.at(3))) {
        return RowWrite::Written;
    }
    if (network_hint && names_network_base(region)) {
        log_network_hint(flow.log);
    }
    return RowWrite::NotWritten;
}

// A row counts as multi-page when its name holds a keyword and it has the
// fields of one; a row with fewer is an OSAL row, whatever its name.
bool is_multi_page_row(const FlowContext& flow, const QStringList& f) {
    return f.size() >= 6 && flow.keywords.matches(f.at(0));
}

bool is_region_row(const QStringList& f) {
    return !f.at(0).isEmpty() && f.at(0) != kHeaderName;
}

// The lines of a content file that passed its checks.
bool content_lines(OutputLog& log, const QString& path, QStringList& lines) {
    QString error;
    if (!read_text_lines(path, lines, &error)) {
        update_output(log, QStringLiteral("Could not read %1: %2").arg(file_name_of(path), error));
        return false;
    }
    return true;
}

// Writes one typed value after comparing its length with the item's on the
// device. False when the value was not written.
bool write_typed_value(FlowContext& flow, const QString& region, const QString& item_id,
                       const QString& value) {
    if (value.size() % 2 != 0) {
        update_output(flow.log, QStringLiteral("The length of %1 is incorrect.").arg(region));
        update_output(flow.log, QStringLiteral("The value written should be in terms of bytes."));
        return false;
    }
    const QString length = QStringLiteral("%1").arg(value.size() / 2, 2, 16, QLatin1Char('0'));
    // The group table is longer than a length query can tell; its value is
    // known to be 0xF7 bytes.
    const QString expected = item_id == QLatin1String("0x0042")
                                 ? QStringLiteral("f7")
                                 : sys_osal_nv_length(flow.port, item_id);
    if (length == expected) {
        return sys_osal_nv_write(flow.log, flow.port, region, item_id,
                                 QStringLiteral("0x") + length, value);
    }
    if (names_network_base(region)) {
        log_network_hint(flow.log);
    } else {
        update_output(flow.log, QStringLiteral("The length of %1 is not correct.").arg(region));
        update_output(flow.log, QStringLiteral("Length should be 0x%1 bytes long.").arg(expected));
    }
    return false;
}

}  // namespace

WriteResult write_from_selections(FlowContext& flow, double total, const QString& id_file,
                                  const std::vector<TypedValue>& values) {
    WriteResult result;
    // An entry of blanks counts, as a value of no bytes.
    std::vector<TypedValue> typed;
    for (const TypedValue& v : values) {
        if (!v.text.isEmpty()) {
            typed.push_back({v.label, v.text.trimmed()});
        }
    }
    if (typed.empty()) {
        update_output(flow.log, QStringLiteral("No content to be written to the device."));
        result.error = true;
        return result;
    }
    log_frozen_notice(flow.log, flow.clock);
    ProgressSteps bar(flow.progress, 0, total / static_cast<double>(typed.size()));

    QStringList lines;
    if (!content_lines(flow.log, id_file, lines)) {
        result.error = true;
        return result;
    }
    Tally tally(result);
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        const QString region = strip_clone_mark(fields.at(0));
        const QString item_id = fields.value(1);
        if (region.isEmpty() || region == kHeaderName || item_id.isEmpty()) {
            continue;
        }
        for (const TypedValue& v : typed) {
            if (v.label != region) {
                continue;
            }
            QString value = v.text;
            if (value.contains(QLatin1String("0x"))) {
                value.remove(0, 2);
            }
            if (check_hex(value)) {
                update_output(flow.log, QStringLiteral("The value of %1").arg(region));
                update_output(flow.log, QStringLiteral("should only contain hexadecimal digits."));
                tally.count(RowWrite::NotHex, region);
                continue;
            }
            const bool written = write_typed_value(flow, region, item_id, value);
            tally.count(written ? RowWrite::Written : RowWrite::NotWritten, region);
            bar.advance();
        }
    }
    return result;
}

WriteResult write_from_file(FlowContext& flow, double total, const QString& content_file) {
    WriteResult result;
    const bool prelim_failed = prelim_file_check(flow.log, content_file);
    QStringList lines;
    if (write_file_format_check(flow.log, content_file, flow.keywords) || prelim_failed ||
        !content_lines(flow.log, content_file, lines)) {
        result.error = true;
        result.content_rejected = true;
        result.failed_rows = 1;
        return result;
    }
    // One step per name as the file writes it, so a marked and a plain form
    // of one region count twice.
    QStringList names;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (is_region_row(fields) && !names.contains(fields.at(0))) {
            names.append(fields.at(0));
        }
    }
    if (names.isEmpty()) {
        update_output(flow.log, QStringLiteral("No content to be written to the device."));
        result.error = true;
        return result;
    }
    log_frozen_notice(flow.log, flow.clock);
    ProgressSteps bar(flow.progress, 0, total / names.size());

    const QString file = file_name_of(content_file);
    Tally tally(result);
    QString last_region;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (!is_region_row(fields)) {
            continue;
        }
        RowWrite outcome = RowWrite::TooFew;
        if (is_multi_page_row(flow, fields)) {
            outcome = write_multi_page_row(flow, fields, true, last_region);
        } else if (fields.size() >= 4) {
            outcome = write_osal_row(flow, fields, true, true);
        } else {
            update_output(flow.log, QStringLiteral("Not enough information in %1").arg(file));
        }
        tally.count(outcome, strip_clone_mark(fields.at(0)));
        if (outcome == RowWrite::NotHex || outcome == RowWrite::TooFew) {
            result.error = true;
        }
        // The bar stops at the first bad row; the rows after it are still
        // written.
        if (!result.error) {
            bar.advance();
        }
    }
    return result;
}

WriteResult clone_content_write(FlowContext& flow, double total, const QString& content_file) {
    WriteResult result;
    const double start = total == 50 ? 50 : 0;
    result.next_progress = start;
    prelim_file_check(flow.log, content_file);
    QStringList lines;
    if (write_file_format_check(flow.log, content_file, flow.keywords) ||
        !content_lines(flow.log, content_file, lines)) {
        result.content_rejected = true;
        return result;
    }
    const auto marked = [](const QStringList& fields) {
        return is_region_row(fields) && fields.at(0).endsWith(QLatin1Char('*'));
    };
    QStringList names;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (marked(fields) && !names.contains(fields.at(0))) {
            names.append(fields.at(0));
        }
    }
    // No marked row: nothing is written and the bar stays.
    ProgressSteps bar(flow.progress, start, names.isEmpty() ? 0.0 : total / names.size());

    Tally tally(result);
    bool bad_row = false;
    QString last_region;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (!marked(fields)) {
            continue;
        }
        RowWrite outcome = RowWrite::PassedOver;
        if (is_multi_page_row(flow, fields)) {
            outcome = write_multi_page_row(flow, fields, false, last_region);
        } else if (fields.size() >= 4) {
            outcome = write_osal_row(flow, fields, false, false);
        }
        tally.count(outcome, strip_clone_mark(fields.at(0)));
        bad_row = bad_row || outcome == RowWrite::NotHex;
        if (!bad_row) {
            bar.advance();
        }
    }
    result.next_progress = bar.next();
    return result;
}
