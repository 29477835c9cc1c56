#pragma once

class MainWindow;

// Builds the Reading Settings panel and fills the region list from the region
// configuration file; the list ends up disabled.
void read_settings(MainWindow& window);
