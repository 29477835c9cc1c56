#pragma once

class MainWindow;
struct Workspace;

// Start Process: runs the chosen application end to end.
void start_option(MainWindow& window, Workspace& workspace);
