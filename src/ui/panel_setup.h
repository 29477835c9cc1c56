#pragma once

class MainWindow;
struct Workspace;

// The builders of the window's panels, run in this order at start-up; Clear/
// Refresh runs the first four again. The settings panels and the menu bar may
// clear the output log to report a problem with a data file.

// Builds the output panel: Start Process (disabled), the bar at 0 and the log
// with the three welcome lines. Run again, it replaces the previous panel.
void output_settings(MainWindow& window);

// Builds the application choice panel and the port panel and fills both port
// lists by a scan (startup true), or resets them (startup false): no choice,
// selections cleared, both lists disabled and back at their top, their items
// kept.
void input_settings(MainWindow& window, bool startup);

// Builds the Reading Settings panel and fills the region list from the region
// configuration file once it passed its check; the list ends up disabled.
void read_settings(MainWindow& window, Workspace& workspace);

// Builds the Writing Settings panel: the switch (off, disabled), the hidden
// marker and one label and entry per OSAL item of the region configuration
// file, all disabled.
void write_settings(MainWindow& window, Workspace& workspace);

// Builds the menu bar. When the description file is missing, "NVM Regions" is
// left out and the log says so.
void menu_settings(MainWindow& window, const Workspace& workspace);
