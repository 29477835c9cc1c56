#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "core/output_log.h"

// What the file check targets share: a log that keeps nothing, and the one
// scratch file each run of a target checks.
namespace fuzzing {

class DiscardLog : public OutputLog {
public:
    void append_line(const QString&) override {}
    void clear_log() override {}
    int line_count() const override { return 0; }
    QString line(int) const override { return QString(); }
};

// `name` in a folder that lives as long as the target runs; in memory where
// the system has such a folder, as the checks' atomic saves sync to disk.
inline QString scratch_path(const QString& name) {
    static QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                        : QDir::tempPath()) +
                             QStringLiteral("/tessarel-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::abort();
    }
    return dir.filePath(name);
}

inline void write_bytes(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
}

inline QByteArray read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::abort();
    }
    return f.readAll();
}

}  // namespace fuzzing
