#pragma once

#include <QJsonObject>
#include <QString>

#include "cli/options.h"

class Console;

// The exit status of tessarel-cli.
enum ExitStatus : int {
    kExitDone = 0,         // done and, where written values are read back, verified
    kExitIncomplete = 1,   // something was not read, written, verified or equal
    kExitRejected = 2,     // usage error, or a data file failed its checks
    kExitPort = 3,         // port not found, not a coordinator, or lost
    kExitInterrupted = 4,  // stopped by SIGINT or SIGTERM
};

// Runs the command of `options` and returns its exit status. The command's
// own fields of the JSON summary go to `summary`.
int run_command(const CliOptions& options, Console& console, QJsonObject& summary);

// How the JSON summary names an exit status: "done", "incomplete",
// "rejected", "port-error", "interrupted".
QString outcome_name(int status);
