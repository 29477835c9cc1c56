#pragma once

class MainWindow;
struct Workspace;

// Sets the window up for the application just chosen: which lists, switch
// and entries are enabled, what the region list holds, the hint lines.
void feature_action(MainWindow& window, const Workspace& workspace);

// Runs when the user turns the write-from-file switch on (choose a content
// file) or off (type the values instead).
void write_options(MainWindow& window, Workspace& workspace);

// Clear/Refresh: returns the window to its start-up set-up.
void erase(MainWindow& window, Workspace& workspace);
