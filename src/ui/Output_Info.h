#pragma once

class MainWindow;

// Builds the output panel: Start Process, the progress bar and the output log
// with the three welcome lines. Run again by Clear/Refresh, it replaces the
// previous panel.
void output_settings(MainWindow& window);
