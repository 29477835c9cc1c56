#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

// A port that failed underneath a command: the device went away, a write or
// read failed. Commands never catch it; whoever runs them does.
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

    // Discards pending input and output.
    virtual void flush() = 0;
};

// Opens `device_path` with `settings`. Throws PortError when it cannot be
// opened (missing, held by another program, not a serial device).
std::unique_ptr<SerialLink> open_serial_link(const QString& device_path,
                                             const PortSettings& settings);
