#include "operations/writing_flows.h"

#include <QHash>
#include <QPair>
#include <functional>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/multi_page_commands.h"
#include "device/nv_values.h"
#include "device/osal_commands.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/text_lines.h"
#include "operations/frame_counter.h"

namespace {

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
    GivenUp,     // not sent: the region's requests went unanswered
};

// "{region} entry 0x{SUB}", as the failure lines of one entry name it.
QString entry_name(const QString& region, const QString& sub_id) {
    unsigned sub = 0;
    if (read_hex_field(QStringLiteral("sub id"), sub_id, 0xFFFF, sub).isEmpty()) {
        return QStringLiteral("%1 entry 0x%2").arg(region, hex4(sub).toUpper());
    }
    return QStringLiteral("%1 entry %2").arg(region, sub_id);
}

// Rows of one region in a row without any reply before the rest of that
// region is given up.
constexpr int kUnansweredLimit = 3;

// What a flow keeps of each region it writes, until the region's last row:
// then the device is settled and the region gets its one line, success or
// failure, unless a failure line named it already.
// "Success: Wrote {region} to Memory", now or once read back.
void log_written(FlowContext& flow, WriteResult& result, const QString& region) {
    if (flow.hold_write_success) {
        result.held_success.append(region);
    } else {
        update_output(flow.log, QStringLiteral("Success: Wrote %1 to Memory").arg(region));
    }
}

// What writing one row got.
struct RowSent {
    RowWrite outcome = RowWrite::PassedOver;
    WriteSent sent;
    QString label;  // the row as failure lines name it
};

// Writes one row again, as it was written the first time.
using RowWriter = std::function<RowSent(const QStringList& fields)>;

class RegionWrites {
public:
    RegionWrites(FlowContext& flow, WriteResult& result, RowWriter write_again)
        : flow_(flow), result_(result), write_again_(std::move(write_again)) {}

    // A region's rows are all handled after its last row, `last`.
    void expect(const QString& region, int last) { last_row_[region] = last; }

    bool given_up(const QString& region) const { return state_.value(region).given_up; }

    // A row written (or not); `label` names it in a line.
    void note(const QString& region, const QString& label, const RowSent& row,
              const QStringList& fields) {
        State& st = state_[region];
        if (row.outcome == RowWrite::PassedOver) {
            return;
        }
        if (row.outcome == RowWrite::Written) {
            st.written.append({label, row.sent.requests, fields});
        } else {
            fail(region);
            ++result_.failed_rows;
        }
        st.unanswered_in_row = row.outcome == RowWrite::NotWritten && row.sent.unanswered
                                   ? st.unanswered_in_row + 1
                                   : 0;
        if (st.unanswered_in_row == kUnansweredLimit && !st.given_up) {
            st.given_up = true;
            update_output(flow_.log, QStringLiteral("Failure: Could not write to: %1 (no reply to "
                                                    "%2 requests in a row; its other rows were "
                                                    "not sent)")
                                         .arg(region)
                                         .arg(kUnansweredLimit));
        }
    }

    // A row of a region given up, not sent.
    void skip(const QString& region) {
        fail(region);
        ++result_.failed_rows;
    }

    // After row `row` of `region`: when it was the region's last, the device
    // is settled and the region gets its line. A row whose reply came twice
    // may be a one-off: it is written once more, alone, and settled on its
    // own.
    void after_row(const QString& region, int row) {
        if (last_row_.value(region, -1) != row) {
            return;
        }
        State& st = state_[region];
        if (st.written.isEmpty()) {
            return;
        }
        if (!settle(flow_.port) && !settle(flow_.port)) {
            update_output(flow_.log, write_failure(region, QStringLiteral("no reply to the check "
                                                                          "that follows")));
            fail(region);
            return;
        }
        QList<Written> doubted;
        for (const Written& w : st.written) {
            if (!doubt_problem(flow_.port, w.requests).isEmpty()) {
                doubted.append(w);
            }
        }
        for (const Written& w : doubted) {
            const RowSent again = write_again_(w.fields);
            if (again.outcome != RowWrite::Written) {
                fail(region);  // its line was written
                ++result_.failed_rows;
                continue;
            }
            const QString problem = confirm_replies(flow_.port, again.sent.requests);
            if (!problem.isEmpty()) {
                update_output(flow_.log, write_failure(w.label, problem));
                fail(region);
                ++result_.failed_rows;
            }
        }
        if (!result_.failed_regions.contains(region)) {
            log_written(flow_, result_, region);
        }
    }

private:
    struct Written {
        QString label;
        QList<quint64> requests;
        QStringList fields;
    };
    struct State {
        QList<Written> written;
        int unanswered_in_row = 0;
        bool given_up = false;
    };

    void fail(const QString& region) {
        if (!result_.failed_regions.contains(region)) {
            result_.failed_regions.append(region);
        }
    }

    FlowContext& flow_;
    WriteResult& result_;
    RowWriter write_again_;
    QHash<QString, int> last_row_;
    QHash<QString, State> state_;
};

void log_not_hex(OutputLog& log, const QString& region) {
    update_output(log, QStringLiteral("Failure: Make sure %1").arg(region));
    update_output(log, QStringLiteral("only contains hexadecimal digits"));
}

// A multi-page row: Name, Item ID, Sys ID, Sub ID, Length, Data.
RowSent write_multi_page_row(FlowContext& flow, const QStringList& f, bool data_required) {
    RowSent row;
    const QString& data = f.at(5);
    for (int i = 1; i <= 4; ++i) {
        if (f.at(i).isEmpty()) {
            return row;
        }
    }
    if (data_required && data.isEmpty()) {
        return row;
    }
    const QString region = strip_clone_mark(f.at(0));
    row.label = entry_name(region, f.at(3));
    if (check_hex(data)) {
        log_not_hex(flow.log, region);
        row.outcome = RowWrite::NotHex;
        return row;
    }
    row.sent =
        update_entry(flow.log, flow.port, row.label, f.at(1), f.at(2), f.at(3), f.at(4), data);
    row.outcome = row.sent.confirmed ? RowWrite::Written : RowWrite::NotWritten;
    return row;
}

// An OSAL row: Name, Item ID, Length, Data. Items whose names hold "NIB" or
// "nib" (and "group" when `init_groups`) are initialised first; an item
// whose full length is unknown is not, and its write answers for itself.
RowSent write_osal_row(FlowContext& flow, const QStringList& f, bool init_groups,
                       bool network_hint) {
    RowSent row;
    for (int i = 0; i <= 3; ++i) {
        if (f.at(i).isEmpty()) {
            return row;
        }
    }
    const QString region = strip_clone_mark(f.at(0));
    row.label = region;
    if (names_network_base(region) || (init_groups && region.contains(QLatin1String("group")))) {
        sys_osal_nv_item_init(flow.log, flow.port, region, f.at(1));
    }
    if (check_hex(f.at(3))) {
        log_not_hex(flow.log, region);
        row.outcome = RowWrite::NotHex;
        return row;
    }
    row.sent = write_osal_value(flow.log, flow.port, region, f.at(1), f.at(2), f.at(3));
    if (row.sent.confirmed) {
        row.outcome = RowWrite::Written;
        return row;
    }
    row.outcome = RowWrite::NotWritten;
    if (network_hint && names_network_base(region)) {
        log_network_hint(flow.log);
    }
    return row;
}

// A row counts as multi-page when its name holds a keyword and it has the
// fields of one; a row with fewer is an OSAL row, whatever its name.
bool is_multi_page_row(const FlowContext& flow, const QStringList& f) {
    return f.size() >= 6 && flow.keywords.matches(f.at(0));
}

// A row of a content file that names a value: a name that is not the header's.
bool is_content_row(const QStringList& f) {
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

// Writes one typed value after comparing its length with the item's whole
// length on the device. False when the value was not written; every such
// case has a line that names the region.
bool write_typed_value(FlowContext& flow, const QString& region, const QString& item_id,
                       const QString& value, WriteResult& result) {
    if (value.size() % 2 != 0) {
        update_output(flow.log, QStringLiteral("The length of %1 is incorrect.").arg(region));
        update_output(flow.log, QStringLiteral("The value written should be in terms of bytes."));
        return false;
    }
    const QString length = length_text(static_cast<unsigned>(value.size() / 2));
    const QString expected = sys_osal_nv_length(flow.port, item_id);
    // A group table value of 0xF7 bytes, as files written before whole
    // lengths were read hold it, is taken as it always was: its first 0xDB
    // bytes are written.
    const bool legacy_groups = item_id == QLatin1String("0x0042") && length == QLatin1String("f7");
    if (length == expected || legacy_groups) {
        const WriteSent sent = write_osal_value(flow.log, flow.port, region, item_id,
                                                QStringLiteral("0x") + length, value);
        if (!sent.confirmed) {
            return false;
        }
        const QString problem = confirm_replies(flow.port, sent.requests);
        if (!problem.isEmpty()) {
            update_output(flow.log, write_failure(region, problem));
            return false;
        }
        log_written(flow, result, region);
        WrittenValue w;
        w.region = region;
        w.item_id = item_id;
        w.bytes = sent.bytes;
        w.whole = sent.whole;
        result.written.append(w);
        return true;
    }
    update_output(flow.log, QStringLiteral("The length of %1 is not correct.").arg(region));
    if (names_network_base(region)) {
        log_network_hint(flow.log);
    } else {
        update_output(flow.log, QStringLiteral("Length should be 0x%1 bytes long.").arg(expected));
    }
    return false;
}

// Writes `rows` in order, each region getting its line after its last row.
// Rows that `skip_too_few` passes over without a line have fewer than four
// fields; otherwise they get "Not enough information in {file}".
void write_rows(FlowContext& flow, const QList<QStringList>& rows, bool clone, const QString& file,
                WriteResult& result, ProgressSteps& bar) {
    RegionWrites regions(flow, result, [&flow, clone](const QStringList& fields) {
        return is_multi_page_row(flow, fields) ? write_multi_page_row(flow, fields, !clone)
                                               : write_osal_row(flow, fields, !clone, !clone);
    });
    for (int i = 0; i < rows.size(); ++i) {
        regions.expect(strip_clone_mark(rows.at(i).at(0)), i);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& fields = rows.at(i);
        const QString region = strip_clone_mark(fields.at(0));
        RowSent row;
        const bool multi_page = is_multi_page_row(flow, fields);
        if (!multi_page && fields.size() < 4) {
            if (!clone) {
                update_output(flow.log, QStringLiteral("Not enough information in %1").arg(file));
                row.outcome = RowWrite::TooFew;
            }
        } else if (regions.given_up(region)) {
            row.outcome = RowWrite::GivenUp;
        } else if (multi_page) {
            row = write_multi_page_row(flow, fields, !clone);
        } else {
            row = write_osal_row(flow, fields, !clone, !clone);
        }
        if (row.outcome == RowWrite::GivenUp) {
            regions.skip(region);
        } else {
            regions.note(region, row.label.isEmpty() ? region : row.label, row, fields);
        }
        if (row.outcome == RowWrite::Written) {
            WrittenValue w;
            w.region = region;
            w.table = multi_page;
            w.item_id = fields.at(1);
            if (multi_page) {
                w.sys_id = fields.at(2);
                w.sub_id = fields.at(3);
            }
            w.bytes = row.sent.bytes;
            w.whole = row.sent.whole;
            result.written.append(w);
        }
        regions.after_row(region, i);
        if (!clone && (row.outcome == RowWrite::NotHex || row.outcome == RowWrite::TooFew)) {
            result.error = true;
        }
        bar.advance();
    }
}

}  // namespace

WriteResult write_from_selections(FlowContext& flow, BarSpan span, const QString& id_file,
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

    QStringList lines;
    if (!content_lines(flow.log, id_file, lines)) {
        result.error = true;
        return result;
    }
    // The lines a value goes to, in the order of the file.
    QList<QStringList> targets;
    int units = 0;  // one step per value and line
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        const QString region = strip_clone_mark(fields.at(0));
        if (region.isEmpty() || region == kHeaderName || fields.value(1).isEmpty()) {
            continue;
        }
        targets.append(fields);
        for (const TypedValue& v : typed) {
            units += v.label == region ? 1 : 0;
        }
    }
    ProgressSteps bar(flow.progress, span, units);
    auto fail = [&](const QString& region) {
        ++result.failed_rows;
        if (!result.failed_regions.contains(region)) {
            result.failed_regions.append(region);
        }
    };
    for (const QStringList& fields : targets) {
        const QString region = strip_clone_mark(fields.at(0));
        const QString item_id = fields.at(1);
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
                fail(region);
                bar.advance();
                continue;
            }
            if (!write_typed_value(flow, region, item_id, value, result)) {
                fail(region);
            }
            bar.advance();
        }
    }
    return result;
}

WriteResult write_from_file(FlowContext& flow, BarSpan span, const QString& content_file,
                            unsigned frame_counter_margin) {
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
    QList<QStringList> rows;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (is_content_row(fields)) {
            rows.append(fields);
        }
    }
    if (rows.isEmpty()) {
        update_output(flow.log, QStringLiteral("No content to be written to the device."));
        result.error = true;
        return result;
    }
    log_frozen_notice(flow.log, flow.clock);
    raise_frame_counters(flow.log, rows, frame_counter_margin);
    ProgressSteps bar(flow.progress, span, static_cast<int>(rows.size()));
    write_rows(flow, rows, false, file_name_of(content_file), result, bar);
    return result;
}

WriteResult clone_content_write(FlowContext& flow, BarSpan span, const QString& content_file,
                                unsigned frame_counter_margin) {
    WriteResult result;
    prelim_file_check(flow.log, content_file);
    QStringList lines;
    if (write_file_format_check(flow.log, content_file, flow.keywords) ||
        !content_lines(flow.log, content_file, lines)) {
        result.content_rejected = true;
        return result;
    }
    QList<QStringList> rows;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (is_content_row(fields) && fields.at(0).endsWith(QLatin1Char('*'))) {
            rows.append(fields);
        }
    }
    raise_frame_counters(flow.log, rows, frame_counter_margin);
    // No marked row: nothing is written and the bar stays.
    ProgressSteps bar(flow.progress, span, static_cast<int>(rows.size()));
    write_rows(flow, rows, true, file_name_of(content_file), result, bar);
    return result;
}
