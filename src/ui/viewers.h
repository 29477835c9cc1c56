#pragma once

class MainWindow;
struct Workspace;

// View > Read File: opens the content file in the system's default
// application.
void open_read_file(MainWindow& window, const Workspace& workspace);

// Tools > Configure Content: opens the region configuration file in the
// system's default application.
void open_config_file(MainWindow& window, const Workspace& workspace);

// View > Export Output Log: writes every line of the output log, each ended
// by the platform's line end, to a file the user chooses. The log is left as
// it is unless the file cannot be written, which adds one line.
void log_output(MainWindow& window);
