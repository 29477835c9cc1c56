#pragma once

class MainWindow;
struct Workspace;

// The Tools and View entries that guard a coordinator swap beyond copying.

// Tools > Compare with Device: compares the coordinator on the mode's port
// (the read port in Read from existing ZC, the write port otherwise) with
// the content file, writing nothing, and shows the values that differ in a
// window of their own.
void compare_action(MainWindow& window, Workspace& workspace);

// Tools > Verify After Writing: the entry's check is kept between starts.
void verify_toggled(MainWindow& window, bool on);

// Tools > Frame Counter Margin…: asks for the margin and keeps it.
void frame_counter_margin_action(MainWindow& window);

// View > Backups: opens the folder where reads keep the content they
// replaced; a line says so when there is none yet.
void open_backups(MainWindow& window, const Workspace& workspace);

// The user's choices as a run takes them: whether to read back what was
// written, and the frame counter margin.
bool verify_after_writing(MainWindow& window);
unsigned frame_counter_margin(const MainWindow& window);

// Sets the Verify After Writing entry as the user left it last time.
void restore_safety_choices(MainWindow& window);
