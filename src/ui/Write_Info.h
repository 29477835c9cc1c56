#pragma once

class MainWindow;

// Builds the Writing Settings panel: the write-from-file switch (off,
// disabled), the hidden uploaded marker and one label and entry per OSAL item
// of the region configuration file, all disabled.
void write_settings(MainWindow& window);
