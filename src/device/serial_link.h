#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <stdexcept>

// A port that failed underneath a command: the device went away, a write or
// read failed. Commands never catch it; whoever runs them does. what() is the
// reason, fit to follow "Connection to {port} lost: ".
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Serial parameters of one use of a port: 115200 baud, 8N1 always; the
// read timeout and RTS/CTS differ per use.
struct PortSettings {
    int read_timeout_ms = 1000;
    bool rts_cts = false;
};

// Where a link stands in its exchanges with the device. Kept by the reply
// reader and the exchange functions (device/exchange.h), not by callers.
struct LinkSync {
    // Bytes taken from the port beyond the frame last read, read first next time.
    QByteArray unread;
    // A request went without a usable reply, so its reply may still come:
    // the next request is preceded by a barrier.
    bool in_doubt = false;
    // Barrier pings in a row that went unanswered.
    int missed_in_row = 0;
    // Requests sent so far; the number of the last one.
    quint64 requests = 0;
    // Since the last barrier: for each reply command (CMD0 << 8 | CMD1), the
    // requests that took a reply of it, and how many of its requests went
    // without any reply (whose replies may still come late).
    QHash<int, QList<quint64>> answered;
    QHash<int, int> owed;
    // Requests that got a second frame answering them.
    QSet<quint64> doubted;
};

// The serial line as the commands see it.
class SerialLink {
public:
    virtual ~SerialLink() = default;

    // Writes all bytes. Throws PortError on failure.
    virtual void write_bytes(const QByteArray& bytes) = 0;

    // Reads up to `count` bytes, returning as soon as they have all arrived or
    // when `timeout_ms` has passed, with what arrived by then. Throws PortError
    // when the port fails.
    virtual QByteArray read_bytes(int count, int timeout_ms) = 0;

    // The longest one read waits, from the port settings.
    virtual int read_timeout_ms() const = 0;

    // Discards pending input and output, and input already read ahead.
    void flush() {
        sync_.unread.clear();
        discard_pending();
    }

    LinkSync& sync() { return sync_; }
    const LinkSync& sync() const { return sync_; }

protected:
    // Discards the port's pending input and output.
    virtual void discard_pending() = 0;

private:
    LinkSync sync_;
};

// Opens `device_path` with `settings`, discarding any input that waits there
// from before. The link starts in step with its device. Throws PortError when
// it cannot be opened (missing, held by another program, not a serial device).
std::unique_ptr<SerialLink> open_serial_link(const QString& device_path,
                                             const PortSettings& settings);
