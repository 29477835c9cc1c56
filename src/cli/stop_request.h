#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <memory>

#include "device/serial_link.h"

// Ctrl-C (SIGINT) and SIGTERM, on Windows Ctrl-C and Ctrl-Break, ask the
// running command to stop (terminal.h). The handler only notes the request;
// the links of the command then refuse their next read or write with
// StopRequested, which is a PortError, so the operation ends through the path
// of a lost port: the port is closed, a read keeps the earlier content file, a
// write reports what it sent. A second request ends the program at once.
void install_stop_handlers();
bool stop_requested();

class StopRequested : public PortError {
public:
    StopRequested() : PortError("interrupted by the user") {}
};

// What happened to the links of one command.
struct LinkEvents {
    bool lost = false;     // a port failed while in use
    bool stopped = false;  // a request was refused after a stop request
    // The values whose write requests went out (sent_writes.h).
    QSet<QString> sent_values;
};

// A link that refuses to go on once a stop was requested and notes in
// `events` how its use ended.
class StoppableLink : public SerialLink {
public:
    StoppableLink(std::unique_ptr<SerialLink> inner, std::shared_ptr<LinkEvents> events)
        : inner_(std::move(inner)), events_(std::move(events)) {}

    void write_bytes(const QByteArray& bytes) override;
    QByteArray read_bytes(int count, int timeout_ms) override;
    int read_timeout_ms() const override { return inner_->read_timeout_ms(); }

protected:
    void discard_pending() override { inner_->flush(); }

private:
    void refuse_when_stopped();

    std::unique_ptr<SerialLink> inner_;
    std::shared_ptr<LinkEvents> events_;
};
