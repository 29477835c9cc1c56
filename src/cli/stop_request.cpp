/*
 * Shares one atomic flag between the stop handler, which only sets it, and every StoppableLink,
 * which checks it before each read or write. A set flag marks the shared LinkEvents stopped and
 * throws StopRequested; a port failure marks them lost and is rethrown.
 */
#include "cli/stop_request.h"

#include <atomic>

#include "cli/sent_writes.h"
#include "cli/terminal.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

}  // namespace

void note_stop_request() {
    requested.store(true);
}

void install_stop_handlers() {
    install_stop_signals();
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
    // This check runs before the try, so a refused call marks the events stopped but not lost.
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
