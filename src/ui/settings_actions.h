#pragma once

class MainWindow;
struct Workspace;

// Tools > Save Settings: keeps the window's choices in a settings file the
// user names, and the region configuration file in use beside it as its
// companion. Writes one line to the output log: where the two files went, or
// what could not be saved.
void save_config(MainWindow& window, const Workspace& workspace);

// Tools > Load Settings: makes a settings file's companion the region
// configuration file in use, returns the window to its start-up set-up and
// applies the saved choices. What cannot be applied is skipped with one line
// in the output log, names the window has no place for with a line each for
// the first few and one line counting the rest. A settings file that is not
// text, or a companion that is not a file, changes nothing and gets one line.
void load_config(MainWindow& window, Workspace& workspace);
