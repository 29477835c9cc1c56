#include <QDeadlineTimer>
#include <QSerialPort>
#include <algorithm>

#include "device/serial_link.h"

namespace {

class QtSerialLink : public SerialLink {
public:
    QtSerialLink(const QString& path, const PortSettings& settings) : settings_(settings) {
        port_.setPortName(path);
        port_.setBaudRate(QSerialPort::Baud115200);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setDataBits(QSerialPort::Data8);
        port_.setFlowControl(settings.rts_cts ? QSerialPort::HardwareControl
                                              : QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::ReadWrite)) {
            throw PortError(QStringLiteral("%1: %2").arg(path, port_.errorString()).toStdString());
        }
        // Whatever waits in the input came before this link: nothing of it answers us.
        port_.clear(QSerialPort::Input);
    }

    ~QtSerialLink() override { port_.close(); }

    void write_bytes(const QByteArray& bytes) override {
        const qint64 written = port_.write(bytes);
        if (written != bytes.size()) {
            fail();
        }
        // Push the whole request out before the reply is awaited.
        while (port_.bytesToWrite() > 0) {
            if (!port_.waitForBytesWritten(settings_.read_timeout_ms)) {
                fail();
            }
        }
    }

    QByteArray read_bytes(int count, int timeout_ms) override {
        QByteArray got;
        QDeadlineTimer deadline(timeout_ms);
        port_.clearError();
        while (got.size() < count) {
            if (port_.bytesAvailable() > 0) {
                got.append(port_.read(count - got.size()));
                continue;
            }
            // With no time left the port is still asked once for what has
            // arrived, so a read that must not wait sees the input.
            const qint64 left = std::max<qint64>(deadline.remainingTime(), 0);
            if (!port_.waitForReadyRead(static_cast<int>(left))) {
                // Bytes that arrived before the port failed still count.
                if (port_.bytesAvailable() > 0) {
                    continue;
                }
                if (port_.error() != QSerialPort::NoError &&
                    port_.error() != QSerialPort::TimeoutError) {
                    fail();
                }
                if (port_.bytesAvailable() == 0 && (left == 0 || deadline.hasExpired())) {
                    break;
                }
            }
        }
        return got;
    }

    int read_timeout_ms() const override { return settings_.read_timeout_ms; }

protected:
    void discard_pending() override { port_.clear(QSerialPort::AllDirections); }

private:
    [[noreturn]] void fail() {
        throw PortError(
            QStringLiteral("%1: %2").arg(port_.portName(), port_.errorString()).toStdString());
    }

    QSerialPort port_;
    PortSettings settings_;
};

}  // namespace

std::unique_ptr<SerialLink> open_serial_link(const QString& device_path,
                                             const PortSettings& settings) {
    return std::make_unique<QtSerialLink>(device_path, settings);
}
