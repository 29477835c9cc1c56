#pragma once

class MainWindow;

// Sets the window up for the application chosen in `v`.
void feature_action(MainWindow& window);

// Runs when the write-from-file switch is turned on or off.
void write_options(MainWindow& window);

// Clear/Refresh: returns the window to its start-up set-up.
void erase(MainWindow& window);
