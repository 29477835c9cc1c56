#pragma once

#include <QString>

#include "operations/run_request.h"

class OutputLog;
struct ListStates;

// What the checks of one run decided.
struct RunPlan {
    bool read_phase = false;
    bool write_phase = false;
    bool clone = false;
    QString read_port;
    QString write_port;
    // A check failed: no port is opened.
    bool error = false;
};

// Runs the checks of the request's mode, all of them, each failing one
// adding its line, and notes the list states they set.
RunPlan run_checks(const RunRequest& request, OutputLog& log, ListStates& lists);
