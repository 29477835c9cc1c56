#pragma once

#include <QString>
#include <QStringList>

#include "device/serial_link.h"

class OutputLog;
struct PortAccess;

// The device tools of the Tools menu, apart from the window: each gets the
// port the user chose and reports in the output log.

// Port settings of Form Network (1 s read timeout) and Reset (5 s).
PortSettings form_network_settings();
PortSettings reset_settings();

// Asks the coordinator on `port` (a display name) to form a network. A port
// that cannot be opened clears the log and leaves one line naming it; a port
// lost during the request leaves one line naming it.
void forming_network(OutputLog& log, const PortAccess& access, const QString& port);

// Resets the coordinator on `port` and starts it up again: the reset request,
// then the wait for the device's reset indication, then the start-up request.
// Without the indication the start-up request is not sent and the reset counts
// as failed. Port failures as for forming_network.
void reset_device(OutputLog& log, const PortAccess& access, const QString& port);

// How the port lists end up after a scan.
struct ScanChoice {
    bool read_enabled = false;
    bool write_enabled = false;
    int read_row = -1;  // item to select again, -1 for none
    int write_row = -1;
};

// The lists' set-up after a scan that found `found`, in application mode
// `mode` (0 none, 1 read, 2 write, 3 clone), given the text of each list's
// selected item before the scan ("" for none). A port selected before is
// selected again where it is still found: in mode 1 in the read-port list, in
// mode 2 in the write-port list, in mode 3 in both, but only when both lists
// had a selection.
ScanChoice scan_choice(int mode, const QString& read_before, const QString& write_before,
                       const QStringList& found);

inline const QString kScanComplete = QStringLiteral("Scan Complete");
