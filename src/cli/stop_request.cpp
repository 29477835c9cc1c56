#include "cli/stop_request.h"

#include <signal.h>
#include <atomic>

#include "cli/sent_writes.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void note_stop(int) {
    requested.store(true);
}

}  // namespace

void install_stop_handlers() {
    struct sigaction action {};
    action.sa_handler = note_stop;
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

bool stop_requested() {
    return requested.load();
}

void StoppableLink::refuse_when_stopped() {
    if (stop_requested()) {
        events_->stopped = true;
        throw StopRequested();
    }
}

void StoppableLink::write_bytes(const QByteArray& bytes) {
    refuse_when_stopped();
    try {
        inner_->write_bytes(bytes);
    } catch (const PortError&) {
        events_->lost = true;
        throw;
    }
    const QString key = written_value_key(bytes);
    if (!key.isEmpty()) {
        events_->sent_values.insert(key);
    }
}

QByteArray StoppableLink::read_bytes(int count, int timeout_ms) {
    refuse_when_stopped();
    try {
        return inner_->read_bytes(count, timeout_ms);
    } catch (const PortError&) {
        events_->lost = true;
        throw;
    }
}
