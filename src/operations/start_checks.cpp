/*
 * Turns a Start Process request into a RunPlan. run_checks picks the check for the request's mode,
 * which marks the phases to run and the ports to open. It logs each problem it finds and sets the
 * plan's error, and it sets the port list states the window applies. Checks go on after a problem,
 * so one press lists all of them; only the clone's same-port test stops early.
 */
#include "operations/start_checks.h"

#include <QFile>

#include "core/output_log.h"
#include "files/text_lines.h"
#include "operations/flow_support.h"
#include "operations/run.h"

namespace {

// The file closes again when `file` leaves scope; only whether it opened is kept.
bool cannot_open(const QString& path) {
    QFile file(path);
    return !file.open(QIODevice::ReadOnly);
}

// Adds `message` with the file's name when it cannot be opened for reading.
void test_file(OutputLog& log, RunPlan& plan, const QString& path, const QString& message) {
    // `message` carries a %1 that receives the name file_name_of gives for the path.
    if (cannot_open(path)) {
        update_output(log, message.arg(file_name_of(path)));
        plan.error = true;
    }
}

void check_read(const RunRequest& r, OutputLog& log, ListStates& lists, RunPlan& plan) {
    plan.read_phase = true;
    plan.read_port = r.read_port;
    // The write list is disabled for a read; the read list is enabled again only when it had no
    // selection.
    lists.write_ports = false;
    if (!r.read_port_selected) {
        update_output(log, QStringLiteral("Please select a COM Port"));
        lists.read_ports = true;
        plan.error = true;
    }
    if (r.selected_regions.isEmpty()) {
        update_output(log, QStringLiteral("Not all selections have been made yet"));
        plan.error = true;
    }
    const QString missing =
        QStringLiteral("%1 is not in the current directory. Please add the file and re-try.");
    // Both files are tested even after an earlier problem, so each missing file gets its own line.
    test_file(log, plan, r.id_file, missing);
    test_file(log, plan, r.content_file, missing);
}

void check_write(const RunRequest& r, OutputLog& log, ListStates& lists, RunPlan& plan) {
    plan.write_phase = true;
    plan.write_port = r.write_port;
    lists.read_ports = false;
    if (!r.write_port_selected) {
        update_output(log, QStringLiteral("Select a COM Port"));
        lists.write_ports = true;
        plan.error = true;
    }
    // Typed values need the content file too.
    test_file(log, plan, r.content_file,
              QStringLiteral("%1 could not be found. Please add the file and try again."));
}

void check_clone(const RunRequest& r, OutputLog& log, ListStates& lists, RunPlan& plan) {
    plan.read_phase = true;
    plan.write_phase = true;
    plan.clone = true;
    plan.read_port = r.read_port;
    plan.write_port = r.write_port;
    // A missing selection in either list gives the single scan line.
    if (!r.read_port_selected || !r.write_port_selected) {
        update_output(
            log, QStringLiteral("Please connect device/s and go to [Tools -> Scan for Devices]"));
        plan.error = true;
    }
    // Two empty lists give two empty names, which count as the same port.
    if (r.read_port == r.write_port) {
        plan.error = true;
        // With neither list selected the scan line already covers it, so no second line is added.
        if (r.read_port_selected || r.write_port_selected) {
            log.append_line_no_scroll(
                QStringLiteral("Error: Please choose different ports and try again."));
        }
        // Returning here skips the file tests and leaves both port lists as they were.
        return;
    }
    lists.read_ports = false;
    lists.write_ports = false;
    const QString missing =
        QStringLiteral("%1 is not in current directory. Please add the file and try again.");
    test_file(log, plan, r.id_file, missing);
    test_file(log, plan, r.content_file, missing);
}

}  // namespace

RunPlan run_checks(const RunRequest& request, OutputLog& log, ListStates& lists) {
    RunPlan plan;
    switch (request.mode) {
        case Mode::Read:
            check_read(request, log, lists, plan);
            break;
        case Mode::Write:
            check_write(request, log, lists, plan);
            break;
        case Mode::Clone:
            check_clone(request, log, lists, plan);
            break;
        // Mode::None adds nothing to the plan and logs nothing.
        case Mode::None:
            break;
    }
    return plan;
}
