// The Windows part of terminal.h. A stream writes to a terminal when it is a
// console (a file, a pipe or NUL is none). Ctrl-C and Ctrl-Break come to a
// console control handler, which the system runs on a thread of its own: the
// first is noted and taken as handled, a later one is left to the default
// handler, which ends the program. Closing the console window, logging off
// and shutting down are left to the default handler too; Windows has no
// SIGTERM.
#include <io.h>
#include <windows.h>
#include <atomic>

#include "cli/terminal.h"

namespace {

std::atomic<bool> stop_seen{false};

BOOL WINAPI on_console_control(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (stop_seen.exchange(true)) {
        return FALSE;
    }
    note_stop_request();
    return TRUE;
}

}  // namespace

bool writes_to_terminal(std::FILE* stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void install_stop_signals() {
    // A process started in a new process group has Ctrl-C turned off; this
    // turns it on again, as the signal mask is cleared on Linux and macOS.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(on_console_control, TRUE);
}
