#include "operations/reading_flows.h"

#include <algorithm>

#include "core/output_log.h"
#include "device/multi_page_commands.h"
#include "device/osal_commands.h"
#include "files/content_backup.h"
#include "files/content_replacement.h"
#include "files/content_rows.h"
#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/region_file.h"
#include "files/text_lines.h"

namespace {

// Starts the new content of the content file. False, with a line in the log,
// when there is no file to replace or no replacement can be made.
bool start_content(OutputLog& log, ContentReplacement& content, const QString& content_file) {
    const QString file = file_name_of(content_file);
    if (file_in_path(content_file)) {
        update_output(log, QStringLiteral("File %1was not found").arg(file));
        return false;
    }
    if (!content.open()) {
        update_output(log, QStringLiteral("Could not write %1: %2").arg(file, content.error()));
        return false;
    }
    return true;
}

// The lines of the region configuration file, read again after its check.
bool region_lines(OutputLog& log, const QString& id_file, QStringList& lines) {
    QString error;
    if (!read_text_lines(id_file, lines, &error)) {
        update_output(log,
                      QStringLiteral("Could not read %1: %2").arg(file_name_of(id_file), error));
        return false;
    }
    return true;
}

int longest(const QStringList& names) {
    int width = 0;
    for (const QString& name : names) {
        width = std::max(width, static_cast<int>(name.size()));
    }
    return width;
}

void add_once(QStringList& list, const QString& name) {
    if (!list.contains(name)) {
        list.append(name);
    }
}

struct RegionRead {
    bool any_row = false;   // at least one row was written
    bool complete = false;  // everything asked for was read
};

// Reads the region of one row of the region configuration file, `name`
// being its name without clone mark. A multi-page region needs its Sys ID,
// Sub ID and Entries; a row that has only an Item ID is an OSAL item, whatever
// its name.
RegionRead read_region(FlowContext& flow, const QStringList& fields, const QString& name,
                       bool marked, int width, QIODevice& content) {
    const QString item_id = fields.value(1);
    const QString sys_id = fields.value(2);
    const QString sub_id = fields.value(3);
    const bool multi_page = flow.keywords.matches(name) && fields.size() >= 5 &&
                            !item_id.isEmpty() && !sys_id.isEmpty() && !sub_id.isEmpty();
    if (!multi_page) {
        const bool read =
            sys_osal_nv_read(flow.log, flow.port, name, item_id, content, width, marked);
        return {read, read};
    }
    const QString length = sys_nv_length(flow.port, name, item_id, sub_id);
    if (length == QLatin1String("0")) {
        update_output(flow.log,
                      QStringLiteral("Failure: Could not read the length of %1").arg(name));
        return {};
    }
    const EntriesRead got = sys_nv_read(flow.log, flow.port, name, item_id, sys_id, sub_id, length,
                                        fields.value(4), content, width, marked);
    return {got.rows > 0, got.complete()};
}

// Reads one region and notes in `result` and `any_row` what came of it.
void read_and_note(FlowContext& flow, const QStringList& fields, const QString& name, bool marked,
                   int width, QIODevice& content, ReadResult& result, bool& any_row) {
    const RegionRead got = read_region(flow, fields, name, marked, width, content);
    any_row = any_row || got.any_row;
    if (!got.complete) {
        add_once(result.failed_regions, name);
    }
}

// `result` marked as a flow that failed as a whole.
ReadResult failed(ReadResult result) {
    result.error = true;
    return result;
}

// Ends a flow that went through its regions: the new content takes the
// file's place, unless nothing at all could be read, in which case the
// earlier file is worth more than an empty one.
ReadResult finish(FlowContext& flow, ContentReplacement& content, const QString& content_file,
                  ReadResult result, bool any_row) {
    OutputLog& log = flow.log;
    const QString file = file_name_of(content_file);
    if (!any_row) {
        update_output(
            log,
            QStringLiteral("No region could be read. %1 keeps its earlier content.").arg(file));
        return failed(result);
    }
    // The earlier content may be the only copy of another coordinator's keys.
    const Backup backup = keep_earlier_content(content_file, flow.clock());
    if (!backup.kept) {
        update_output(log, QStringLiteral("Could not keep the earlier content of %1: %2. %1 was "
                                          "left as it was.")
                               .arg(file, backup.error));
        return failed(result);
    }
    if (!backup.name.isEmpty()) {
        update_output(log, QStringLiteral("Earlier content kept as %1").arg(backup.name));
    }
    if (!content.commit()) {
        update_output(log, QStringLiteral("Could not write %1: %2").arg(file, content.error()));
        return failed(result);
    }
    return result;
}

}  // namespace

QStringList regions_to_read(const QStringList& selected, const QStringList& listed) {
    const QString all = QStringLiteral("All Regions");
    const QStringList source = selected.contains(all) ? listed.mid(1) : selected;
    QStringList regions;
    for (const QString& name : source) {
        add_once(regions, name);
    }
    return regions;
}

ReadResult read_from_selections(FlowContext& flow, BarSpan span, const QString& id_file,
                                const QString& content_file, const QStringList& selected_regions,
                                const QStringList& listed_regions) {
    ReadResult result;
    ContentReplacement content(content_file);
    const bool have_content = start_content(flow.log, content, content_file);
    if (prelim_file_check(flow.log, id_file) || !have_content ||
        config_file_format_check(flow.log, id_file, flow.keywords)) {
        return failed(result);
    }
    QStringList lines;
    if (!region_lines(flow.log, id_file, lines)) {
        return failed(result);
    }
    // Nothing to read: no line besides the header, or no region chosen.
    result.regions = regions_to_read(selected_regions, listed_regions);
    if (lines.size() < 2 || result.regions.isEmpty()) {
        return failed(result);
    }

    // In the order of the file, whatever the order of the selection.
    QList<RegionRow> to_read;
    for (const RegionRow& row : region_rows(lines)) {
        if (result.regions.contains(row.name)) {
            to_read.append(row);
        }
    }

    log_frozen_notice(flow.log, flow.clock);
    ProgressSteps bar(flow.progress, span, static_cast<int>(to_read.size()));
    const int width = longest(result.regions);
    content.device().write(encode_text(read_flow_header(width)));

    bool any_row = false;
    for (const RegionRow& row : to_read) {
        // Any mark in the name, as the read rows have always been marked.
        const bool marked = row.fields.at(0).contains(QLatin1Char('*'));
        read_and_note(flow, row.fields, row.name, marked, width, content.device(), result, any_row);
        bar.advance();
    }
    return finish(flow, content, content_file, result, any_row);
}

ReadResult clone_content_read(FlowContext& flow, BarSpan span, const QString& id_file,
                              const QString& content_file) {
    ReadResult result;
    ContentReplacement content(content_file);
    const bool have_content = start_content(flow.log, content, content_file);
    if (config_file_format_check(flow.log, id_file, flow.keywords) || !have_content) {
        return failed(result);
    }
    QStringList lines;
    if (!region_lines(flow.log, id_file, lines)) {
        return failed(result);
    }
    // The marked names as the file writes them, mark included, and their
    // lines in the order of the file.
    QStringList marked_names;
    QList<RegionRow> to_read;
    for (const RegionRow& row : region_rows(lines)) {
        if (row.marked) {
            add_once(marked_names, row.fields.at(0));
            add_once(result.regions, row.name);
            to_read.append(row);
        }
    }
    if (marked_names.isEmpty()) {
        update_output(
            flow.log,
            QStringLiteral("No data to read from. Check the %1").arg(file_name_of(id_file)));
        update_output(flow.log,
                      QStringLiteral("To clone data make sure the region name ends with a *"));
        return failed(result);
    }

    log_frozen_notice(flow.log, flow.clock);
    ProgressSteps bar(flow.progress, span, static_cast<int>(to_read.size()));
    const int width = longest(marked_names);
    content.device().write(encode_text(clone_flow_header(width)));

    bool any_row = false;
    for (const RegionRow& row : to_read) {
        read_and_note(flow, row.fields, row.name, true, width, content.device(), result, any_row);
        bar.advance();
    }
    return finish(flow, content, content_file, result, any_row);
}
