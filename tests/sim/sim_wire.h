#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "device/serial_link.h"
#include "qt_print.h"
#include "sim_fixture.h"
#include "wire_frame.h"

// Test-side view of a simulator's terminal: raw bytes in and out, with frames
// built here rather than by the tool's frame code.
namespace simtest {

inline const QByteArray kPing = frame("2101");
inline const QByteArray kPingReply = frame("6101 5901");

class Wire {
public:
    explicit Wire(const QString& path, int timeout_ms = 2000) {
        PortSettings s;
        s.read_timeout_ms = timeout_ms;
        port_ = open_serial_link(path, s);
    }

    void send(const QByteArray& bytes) { port_->write_bytes(bytes); }

    // Up to `count` bytes, as soon as they have arrived, or what came in time.
    QByteArray read(int count) { return port_->read_bytes(count, port_->read_timeout_ms()); }

    // Reads exactly as many bytes as `expected` has (fewer if they do not
    // come), as hex for readable failures.
    QString read_like(const QByteArray& expected) {
        return expected.isEmpty() ? QString() : QString::fromLatin1(read(expected.size()).toHex());
    }

    // Sends a ping and returns everything up to its reply as hex; the reply
    // alone means nothing else was waiting.
    QString ping_through() {
        send(kPing);
        QByteArray got;
        while (!got.endsWith(kPingReply)) {
            const QByteArray b = read(1);
            if (b.isEmpty()) {
                break;
            }
            got.append(b);
        }
        return QString::fromLatin1(got.toHex());
    }

private:
    std::unique_ptr<SerialLink> port_;
};

inline QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex());
}

// Writes `text` to a file in `dir` and returns its path.
inline QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        throw std::runtime_error("cannot write test file");
    }
    return path;
}

// The rows of an image with blanks around fields removed, fields joined by
// "|", header left out.
inline QStringList image_rows(const QString& image) {
    QStringList rows;
    for (const QString& line : image.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char(':'));
        for (QString& f : fields) {
            f = f.trimmed();
        }
        if (fields.first() != QStringLiteral("NV Region")) {
            rows.append(fields.join(QLatin1Char('|')));
        }
    }
    return rows;
}

}  // namespace simtest
