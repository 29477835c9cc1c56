#pragma once

#include <QString>

class OutputLog;
class SerialLink;

// The three fixed commands that act on the coordinator's network rather than
// on its NV items. The caller opens the port with the settings of its use,
// flushes it where needed and closes it; port errors (PortError) pass to it.

// Result lines of the commands.
inline const QString kFormedNetwork = QStringLiteral("Success: Formed the Network");
inline const QString kNotFormedNetwork = QStringLiteral("Failure: Could not form the Network");
inline const QString kResetDevice = QStringLiteral("Success: Reset the device");
inline const QString kNotResetNetwork = QStringLiteral("Failure: Did not reset the network");

// Starts commissioning in network-formation mode (FE 01 2F 05 04 2F) and logs
// the outcome: the success line for status 00 with a good frame check, the
// failure line for no reply or another status, nothing for status 00 with a
// bad frame check.
void app_cnf_bdb_start_commissioning(OutputLog& log, SerialLink& port);

// Sends the reset request (FE 01 41 00 01 41). Reads and logs nothing.
void sys_reset(SerialLink& port);

// Waits, at most the port's read timeout, for the indication that the device
// has come back from a reset (CMD0 0x41, CMD1 0x80, good frame check). Other
// frames and stray bytes before it are passed over. True when it came.
bool wait_for_reset_indication(SerialLink& port);

// Asks the device to start up from the application (FE 02 25 40 00 00 67)
// and logs the outcome as the commissioning request does, with the reset
// lines.
void zdo_startup_from_app(OutputLog& log, SerialLink& port);
