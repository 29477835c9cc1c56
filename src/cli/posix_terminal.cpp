// The Linux and macOS part of terminal.h: isatty, and SIGINT and SIGTERM
// through sigaction.
#include <signal.h>
#include <unistd.h>

#include "cli/terminal.h"

namespace {

void on_stop_signal(int) {
    note_stop_request();
}

}  // namespace

bool writes_to_terminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // The second signal finds the default action again and ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A mask inherited from the starting process would hold the signals back.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}
