/*
 * Drives one Start Process run. run_checks turns the request into a plan, and bar_plan splits the
 * progress bar among the stages that plan calls for. Then a read phase and a write phase each open
 * their own port through PortAccess, run their flows inside run_on_port, and close the port before
 * going on. A phase runs only while no earlier step has set the outcome's error, so a failed check
 * or read never opens the write port. The flows' failure counts pick the closing lines, and the
 * ListStates gathered along the way go back to the window.
 */
#include "operations/run.h"

#include <QSet>

#include "core/output_log.h"
#include "core/progress.h"
#include "operations/reading_flows.h"
#include "operations/start_checks.h"
#include "operations/verification.h"
#include "operations/writing_flows.h"

namespace {

// Read timeout of both ports, in milliseconds; write_port_settings takes it over from
// read_port_settings.
constexpr int kPortTimeoutMs = 1000;

// Shared by the Clone and RestartAdvice closings.
void log_reset_advice(OutputLog& log) {
    update_output(log, QStringLiteral("Ensure to do a physical reset if it is the first time "
                                      "restarting the device after"));
    update_output(log, QStringLiteral("programming with an Ostrel. If using a Fenlark the reset "
                                      "button may be pressed."));
}

// The closing lines of a run that ended well enough to have them.
enum class Closing { Clone, WriteIncomplete, ValuesIncomplete, RestartAdvice, Finished };

// Every closing but Finished ends with a timestamp and "Window is now operational."; Finished
// returns early because its own line already says so. `failures` is used only by Clone,
// WriteIncomplete and ValuesIncomplete.
void log_closing_lines(OutputLog& log, const Clock& clock, Closing closing, int failures) {
    switch (closing) {
        case Closing::Clone:
            // Restart advice follows only a clone with no failures; with any failure the user is
            // sent back to Clone Content instead.
            if (failures > 0) {
                update_output(log, QStringLiteral("Clone incomplete: %1 region(s) were not "
                                                  "copied. Check the lines above and run Clone "
                                                  "Content again.")
                                       .arg(failures));
            } else {
                update_output(log, QStringLiteral("Please Power Cycle/Restart the new ZC to "
                                                  "complete the procedure."));
                log_reset_advice(log);
            }
            break;
        case Closing::WriteIncomplete:
            update_output(log, QStringLiteral("Write incomplete: %1 region(s) were not written. "
                                              "Check the lines above and try again.")
                                   .arg(failures));
            break;
        case Closing::ValuesIncomplete:
            update_output(log, QStringLiteral("Write incomplete: %1 value(s) were not written. "
                                              "Check the lines above and try again.")
                                   .arg(failures));
            break;
        case Closing::RestartAdvice:
            update_output(log, QStringLiteral("If cloning to a new ZC, then power cycle/restart "
                                              "the device to complete the procedure."));
            log_reset_advice(log);
            break;
        case Closing::Finished:
            log_timestamp(log, clock);
            update_output(log, QStringLiteral("Procedure finished. Window is now operational."));
            return;
    }
    log_timestamp(log, clock);
    update_output(log, QStringLiteral("Window is now operational."));
}

// The port of one phase, opened with its settings, and the name the log
// gives it: the display name, or on macOS the device path that was tried.
struct PhasePort {
    // The name for log lines, as port_as_named gives it.
    QString name;
    QString path;
    // Null when the port could not be opened; callers test this before building a FlowContext on
    // it.
    std::unique_ptr<SerialLink> link;
};

// Opens the port of a phase; when it cannot be opened the log holds only the
// line that says so, and the result holds no link.
PhasePort open_phase_port(const PortAccess& ports, const QString& display,
                          const PortSettings& settings, OutputLog& log) {
    PhasePort port;
    // Without a device_path mapping, the display name itself is opened.
    port.path = ports.device_path ? ports.device_path(display) : display;
    port.name = port_as_named(ports.platform, display, port.path);
    try {
        // A PortError and a null link from open_port both end in the same no-link state below.
        port.link = ports.open_port(port.path, settings);
    } catch (const PortError&) {
        port.link.reset();
    }
    if (!port.link) {
        // Clearing first drops the check lines already logged.
        log.clear_log();
        update_output(log, port_inaccessible_line(port.name));
    }
    return port;
}

// Runs the work of a phase on its port. A port that fails underneath it ends
// the work at once, with one line; false then.
template <class Work>
bool run_on_port(OutputLog& log, const PhasePort& port, Work work) {
    // Only PortError is caught; any other exception leaves this function and the run.
    try {
        work();
        return true;
    } catch (const PortError& e) {
        update_output(log, port_lost_line(port.name, port.path, e) +
                               QStringLiteral(" Nothing more was sent."));
        return false;
    }
}

// How the bar is shared among the stages a run goes through (reading,
// writing, reading back): in equal parts, each a request per value.
struct BarPlan {
    BarSpan read;
    BarSpan write;
    BarSpan verify;
};

// Example: a clone with verification has three stages and a share of 33.33, giving read 0–33.3,
// write 33.3–66.7 and verify 66.7–100. A stage that does not run gets a zero-width span at the
// current position. So a write without verification gets read {0,0}, write {0,100} and verify
// {100,100}.
BarPlan bar_plan(const RunPlan& plan, bool verify) {
    const int stages = (plan.read_phase ? 1 : 0) + (plan.write_phase ? 1 : 0) +
                       (plan.write_phase && verify ? 1 : 0);
    const double share = stages > 0 ? 100.0 / stages : 100.0;
    BarPlan bars;
    double at = 0;
    auto next = [&](bool used) {
        const BarSpan span{at, used ? at + share : at};
        at = span.end;
        return span;
    };
    bars.read = next(plan.read_phase);
    bars.write = next(plan.write_phase);
    bars.verify = next(plan.write_phase && verify);
    // Forcing the end to 100 makes the last span close the bar even when the floating-point shares
    // do not add up exactly.
    bars.verify.end = 100;
    return bars;
}

// Size of the union of both lists, each name once: {A, B} and {B, C} give 3, so a region that
// failed in both reading and writing counts once.
int distinct_count(const QStringList& a, const QStringList& b) {
    QSet<QString> all(a.begin(), a.end());
    for (const QString& name : b) {
        all.insert(name);
    }
    return static_cast<int>(all.size());
}

}  // namespace

// Only the timeout and flow control are set here; every other setting keeps the default of
// PortSettings.
PortSettings read_port_settings() {
    PortSettings s;
    s.read_timeout_ms = kPortTimeoutMs;
    s.rts_cts = false;
    return s;
}

PortSettings write_port_settings() {
    PortSettings s = read_port_settings();
    s.rts_cts = true;
    return s;
}

RunOutcome run_start_process(const RunRequest& request, OutputLog& log, Progress& progress,
                             MultiPageKeywords& keywords, const PortAccess& ports,
                             const Clock& clock) {
    RunOutcome out;
    log.clear_log();
    progress.bar_update(0);
    const RunPlan plan = run_checks(request, log, out.lists);
    out.error = plan.error;
    progress.bar_update(0);
    const BarPlan bars = bar_plan(plan, request.verify_after_writing);

    ReadResult read;
    // Runs only when the checks passed.
    if (plan.read_phase && !out.error) {
        PhasePort port = open_phase_port(ports, plan.read_port, read_port_settings(), log);
        // open_phase_port has already logged why; the lists keep the states the checks gave them.
        if (!port.link) {
            out.error = true;
            return out;
        }
        FlowContext flow{log, progress, *port.link, keywords, clock};
        const bool kept = run_on_port(log, port, [&] {
            read =
                plan.clone
                    ? clone_content_read(flow, bars.read, request.id_file, request.content_file)
                    : read_from_selections(flow, bars.read, request.id_file, request.content_file,
                                           request.selected_regions, request.listed_regions);
        });
        // These states are set whether or not the connection held, once a read port was opened.
        out.lists.enable_read_file = true;
        out.lists.read_ports = true;
        out.lists.regions = true;
        // Closing the read port before any return means it is never open together with the write
        // port.
        port.link.reset();
        if (!kept) {
            out.error = true;
            out.port_lost = true;
            return out;
        }
        // From here on, out.error is the read flow's own error, and failures counts the regions
        // not read whole.
        out.error = read.error;
        out.failures = static_cast<int>(read.failed_regions.size());
        if (!read.error) {
            if (read.failed_regions.isEmpty()) {
                update_output(log, QStringLiteral("Read Complete. Go to [View -> Read File] to see "
                                                  "content"));
            } else {
                update_output(log, QStringLiteral("Read incomplete: %1 region(s) were not read. "
                                                  "Go to [View -> Read File] to see what was "
                                                  "read.")
                                       .arg(read.failed_regions.size()));
            }
        }
    }

    bool wrote_from_file = false;
    WriteResult write;
    // In a clone, a read flow that reported an error stops the run here, before a write port is
    // opened.
    if (plan.write_phase && !out.error) {
        PhasePort port = open_phase_port(ports, plan.write_port, write_port_settings(), log);
        if (!port.link) {
            out.error = true;
            return out;
        }
        FlowContext flow{log, progress, *port.link, keywords, clock};
        // A region is said to be written once it read back as written.
        flow.hold_write_success = request.verify_after_writing;
        // The write-from-file choice is ignored in a clone, which always writes through
        // clone_content_write.
        wrote_from_file = !plan.clone && request.write_from_file;
        const bool kept = run_on_port(log, port, [&] {
            if (plan.clone) {
                write = clone_content_write(flow, bars.write, request.content_file,
                                            request.frame_counter_margin);
            } else if (wrote_from_file) {
                write = write_from_file(flow, bars.write, request.content_file,
                                        request.frame_counter_margin);
            } else {
                write = write_from_selections(flow, bars.write, request.id_file, request.values);
            }
            // A write that went through with nothing written still has its
            // read back, which has nothing to read and fills its part of the
            // bar at once.
            if (request.verify_after_writing && (!write.written.isEmpty() || !write.error)) {
                const Verification v =
                    verify_after_writing(flow, bars.verify, write.written, write.failed_regions);
                // Each region that read back different counts as one more failed region and one
                // more failed row, so both the file count and the typed-value count include it.
                for (const QString& region : v.differing) {
                    write.failed_regions.append(region);
                    ++write.failed_rows;
                }
                // Success lines held back during the write are logged only now, and only for
                // regions that read back as written.
                for (const QString& region : write.held_success) {
                    if (!v.differing.contains(region)) {
                        update_output(log,
                                      QStringLiteral("Success: Wrote %1 to Memory").arg(region));
                    }
                }
                if (v.verified > 0) {
                    update_output(log, verified_line(v.verified));
                }
            }
            // Flushing inside run_on_port means a port that fails at this last step is also
            // reported as a lost connection.
            port.link->flush();
        });
        out.lists.write_ports = true;
        out.lists.enable_read_file = true;
        port.link.reset();
        if (!kept) {
            out.error = true;
            out.port_lost = true;
            return out;
        }
        // What the clone write met is in the log; its closing lines follow
        // all the same.
        if (plan.clone) {
            // A clone never copies write.error into out.error, so its closing lines always come.
            // Rejected content counts every region the read set out to read as failed; otherwise
            // read and write failures are merged by distinct_count.
            out.failures = write.content_rejected
                               ? static_cast<int>(read.regions.size())
                               : distinct_count(read.failed_regions, write.failed_regions);
        } else if (wrote_from_file) {
            out.error = write.error;
            out.failures = static_cast<int>(write.failed_regions.size());
        } else {
            out.error = write.error;
            // Typed values count rows, which is why their closing speaks of values rather than
            // regions.
            out.failures = write.failed_rows;
        }
    }

    if (!out.error) {
        const bool typed_values = plan.write_phase && !plan.clone && !wrote_from_file;
        // The first match wins. A clone always gets Clone, and a write from file or of typed
        // values with failures gets its incomplete line. Otherwise the request's write_from_file
        // flag alone picks RestartAdvice: a write from file with 0 failures ends there. Everything
        // else gets Finished.
        const Closing closing = plan.clone                            ? Closing::Clone
                                : wrote_from_file && out.failures > 0 ? Closing::WriteIncomplete
                                : typed_values && out.failures > 0    ? Closing::ValuesIncomplete
                                : request.write_from_file             ? Closing::RestartAdvice
                                                                      : Closing::Finished;
        log_closing_lines(log, clock, closing, out.failures);
    }
    return out;
}
