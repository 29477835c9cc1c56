#pragma once

#include <QString>

class MainWindow;

// The Tools menu's device tools as the window runs them: each reads the mode
// and the port lists, runs its operation and applies the result.

// Scan for Devices: finds the coordinators again, refills both port lists and
// selects again the port chosen before where the mode allows.
void device_scan(MainWindow& window);

// Form Network and Reset on the port of the mode's list: the read-port list
// in Read from existing ZC, the write-port list otherwise.
void forming_network(MainWindow& window);
void reset_device(MainWindow& window);

// The port the tools that talk to one device use: the active item of the
// mode's list (the read-port list in Read from existing ZC, the write-port
// list otherwise). Says why there is none and returns "" when the user has
// not chosen one.
QString chosen_port(MainWindow& window);
