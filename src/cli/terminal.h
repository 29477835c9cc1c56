#pragma once

#include <cstdio>

// What tessarel-cli asks of the terminal it runs in. No Qt here. One part per
// platform: posix_terminal.cpp on Linux and macOS, windows_terminal.cpp on
// Windows.

// True when `stream` (stdout or stderr) writes to a terminal, where the
// progress bar is drawn over itself.
bool writes_to_terminal(std::FILE* stream);

// Has the user's stop requests reach note_stop_request(): Ctrl-C and SIGTERM
// on Linux and macOS, Ctrl-C and Ctrl-Break on Windows. The first is noted;
// a second ends the program at once.
void install_stop_signals();

// Notes a stop request (stop_request.cpp). Called from a signal handler, or
// on Windows from a thread of the console's, so it only sets a lock-free flag.
void note_stop_request();
