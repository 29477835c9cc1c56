#pragma once

class MainWindow;

// Start Process: runs the chosen application end to end.
void start_option(MainWindow& window);
