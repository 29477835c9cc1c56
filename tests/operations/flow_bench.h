#pragma once

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

#include "core/progress.h"
#include "device/serial_link.h"
#include "files/multi_page_keywords.h"
#include "memory_log.h"
#include "nv_image.h"
#include "operations/flow_support.h"
#include "operations/run.h"
#include "qt_print.h"
#include "sim_fixture.h"

// Every value the bar was set to, in order.
class BarRecorder : public Progress {
public:
    void bar_update(double value) override { values.append(value); }
    QList<double> values;
};

inline QString file_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A fresh folder for the data files, an output log, a bar, a keyword list
// and a clock that always tells the same time.
class FlowBench : public ::testing::Test {
protected:
    static constexpr const char* kTimestamp = "2026-12-15 10:00:00.250000";

    FlowBench() { EXPECT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return p;
    }

    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static Clock clock() {
        return [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0, 250)); };
    }

    // The simulator's terminal with a short read timeout, so that a request
    // without a reply costs little.
    static std::unique_ptr<SerialLink> open(const SimFixture& sim, int timeout_ms = 250) {
        PortSettings s;
        s.read_timeout_ms = timeout_ms;
        return open_serial_link(sim.pty_path(), s);
    }

    FlowContext flow(SerialLink& port) { return FlowContext{log, bar, port, keywords, clock()}; }

    // Ports for whole runs: display names lead to the simulators' terminals,
    // every open is recorded with the settings asked for, and the port is
    // then opened with a short read timeout instead.
    PortAccess sim_ports(const std::vector<std::pair<QString, const SimFixture*>>& sims,
                         int timeout_ms = 250) {
        PortAccess access;
        access.platform = Platform::Linux;
        access.device_path = [sims](const QString& name) {
            for (const auto& [display, sim] : sims) {
                if (display == name) {
                    return sim->pty_path();
                }
            }
            return QString();
        };
        access.open_port = [this, timeout_ms](const QString& device, const PortSettings& asked) {
            opened.push_back({device, asked});
            PortSettings s = asked;
            s.read_timeout_ms = timeout_ms;
            return open_serial_link(device, s);
        };
        return access;
    }

    QTemporaryDir dir;
    MemoryLog log;
    BarRecorder bar;
    MultiPageKeywords keywords;
    std::vector<std::pair<QString, PortSettings>> opened;
};

// The shipped data files and simulator images.
inline QString resource(const char* name) {
    return QStringLiteral(TESSAREL_RESOURCES_DIR "/") + QString::fromLatin1(name);
}

inline QByteArray resource_bytes(const char* name) {
    QFile f(resource(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString source_image() {
    return SimFixture::shipped_image(QStringLiteral("source_coordinator.img"));
}

inline QString target_image() {
    return SimFixture::shipped_image(QStringLiteral("target_coordinator.img"));
}
