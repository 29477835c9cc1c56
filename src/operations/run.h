#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/platform.h"
#include "device/serial_link.h"
#include "operations/flow_support.h"
#include "operations/port_access.h"
#include "operations/run_request.h"

class MultiPageKeywords;
class OutputLog;
class Progress;

// Port settings of Start Process: 115200 8N1 and a 1 s read timeout; the
// write port adds RTS/CTS flow control.
PortSettings read_port_settings();
PortSettings write_port_settings();

// The enabled states that a run leaves to the window; an empty value leaves
// the control as it was.
struct ListStates {
    std::optional<bool> read_ports;
    std::optional<bool> write_ports;
    std::optional<bool> regions;
    // Enable View > Read File (a phase opened its port).
    bool enable_read_file = false;
};

struct RunOutcome {
    // The run ended early: a check, a port, a flow or a lost connection.
    bool error = false;
    // Whether a connection was lost in the middle of a phase.
    bool port_lost = false;
    // What the closing lines counted as not done (regions or rows).
    int failures = 0;
    ListStates lists;
};

// One whole Start Process run: clears the log, runs the checks of the
// request's mode, then the read phase and the write phase that the mode
// calls for, each on its own port, opened and closed here, and ends the log
// with the closing lines. Reports through `log` and `progress`; returns what
// the window has to apply.
RunOutcome run_start_process(const RunRequest& request, OutputLog& log, Progress& progress,
                             MultiPageKeywords& keywords, const PortAccess& ports,
                             const Clock& clock);
