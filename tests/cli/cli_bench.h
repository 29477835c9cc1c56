#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "nv_image.h"
#include "qt_print.h"
#include "sim_fixture.h"

#ifndef TESSAREL_CLI_PATH
#error "TESSAREL_CLI_PATH must name the tessarel-cli binary"
#endif
#ifndef TESSAREL_RESOURCES_DIR
#error "TESSAREL_RESOURCES_DIR must name the folder of the default data files"
#endif

// What one run of tessarel-cli left behind.
struct CliResult {
    bool finished = false;
    int exit_code = -1;
    QString out;
    QString err;

    static QStringList lines_of(const QString& text) {
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
    QStringList out_lines() const { return lines_of(out); }
    QStringList err_lines() const { return lines_of(err); }
    // Standard output as one JSON object; an empty object when it is not one.
    QJsonObject json() const {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        return doc.object();
    }
    // Everything it printed, for failure messages.
    std::string text() const {
        return "exit " + std::to_string(exit_code) + "\n--- stdout\n" + out.toStdString() +
               "--- stderr\n" + err.toStdString();
    }
};

// Waits for a started tessarel-cli to end and takes what it printed.
inline CliResult finish_cli(QProcess& process, int timeout_ms = 60000) {
    CliResult r;
    r.finished = process.waitForFinished(timeout_ms);
    if (!r.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    EXPECT_TRUE(r.finished) << "tessarel-cli did not end in time";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "tessarel-cli crashed";
    r.exit_code = process.exitCode();
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

// Runs tessarel-cli to its end in `folder` with `env`.
inline CliResult run_cli(const QStringList& args, const QProcessEnvironment& env,
                         const QString& folder) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TESSAREL_CLI_PATH), args);
    EXPECT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    return finish_cli(process);
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray resource(const QString& name) {
    return file_bytes(QStringLiteral(TESSAREL_RESOURCES_DIR "/") + name);
}

// A folder of data files (copies of the default region and content files),
// a runtime folder shared by the simulators and the program (so that
// discovery names them "sim-NAME"), and a home folder of its own, so the
// program never touches the user's data folder.
class CliBench : public ::testing::Test {
protected:
    CliBench() {
        EXPECT_TRUE(runtime.isValid() && home.isValid() && data.isValid());
        put_file(data_file("config_nv_regions.txt"), resource("config_nv_regions.txt"));
        put_file(data_file("read_content.txt"), "");
    }

    QString data_file(const QString& name) const { return data.filePath(name); }

    std::unique_ptr<SimFixture> sim(const QString& name, const QString& image,
                                    const QStringList& extra = QStringList()) {
        return std::make_unique<SimFixture>(name, image, extra, runtime.path());
    }
    static QString source_image() { return SimFixture::shipped_image("source_coordinator.img"); }
    static QString target_image() { return SimFixture::shipped_image("target_coordinator.img"); }

    // "--data-dir" and the bench's data folder, for commands that use files.
    QStringList in_data() const { return {QStringLiteral("--data-dir"), data.path()}; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        return env;
    }

    // Starts the program; its working folder is `folder` ("" for the bench's
    // home folder).
    std::unique_ptr<QProcess> start_cli(const QStringList& args,
                                        const QString& folder = QString()) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(folder.isEmpty() ? home.path() : folder);
        process->start(QStringLiteral(TESSAREL_CLI_PATH), args);
        EXPECT_TRUE(process->waitForStarted(5000)) << process->errorString().toStdString();
        return process;
    }

    CliResult cli(const QStringList& args, const QString& folder = QString()) const {
        return run_cli(args, environment(), folder.isEmpty() ? home.path() : folder);
    }

    // Reads every region of the source into a new file of the home folder,
    // as a content file for writing.
    QString content_from(const QString& port) {
        const QString file = home.filePath(QStringLiteral("from-%1.txt").arg(port));
        const CliResult r =
            cli(in_data() + QStringList{"read", port, "--all", "--out", file, "-q"});
        EXPECT_EQ(r.exit_code, 0) << r.text();
        return file;
    }

    QTemporaryDir runtime;
    QTemporaryDir home;
    QTemporaryDir data;
};

// The lines of a run's log that the window's Start Process gives the same
// everywhere: without the timestamps.
inline QStringList without_timestamps(const QStringList& lines) {
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?$"));
    QStringList kept;
    for (const QString& line : lines) {
        kept.append(stamp.match(line).hasMatch() ? QStringLiteral("<timestamp>") : line);
    }
    return kept;
}

// The values of a content file or image by region (clone marks removed),
// each keyed as nv_values keys them.
inline QMap<QString, NvValues> values_by_region(const QString& text) {
    QMap<QString, NvValues> regions;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name = line.section(QLatin1Char(':'), 0, 0).trimmed();
        while (name.startsWith('*') || name.endsWith('*')) {
            name = name.startsWith('*') ? name.mid(1) : name.chopped(1);
        }
        const NvValues one = nv_values(line);
        if (name != QStringLiteral("NV Region") && !one.isEmpty()) {
            regions[name].insert(one);
        }
    }
    return regions;
}

inline QStringList string_list(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& v : value.toArray()) {
        list.append(v.toString());
    }
    return list;
}
