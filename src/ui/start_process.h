#pragma once

class MainWindow;
struct RunRequest;
struct Workspace;

// Start Process: runs the chosen application end to end. While it runs the
// window shows a busy cursor and takes no input; it is redrawn whenever the
// progress bar moves.
void start_option(MainWindow& window, Workspace& workspace);

// The run as the window's controls describe it now.
RunRequest gather_run_request(MainWindow& window, const Workspace& workspace);
