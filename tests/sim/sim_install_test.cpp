/*
 * Runs a copied simulator binary as a separate process to check how a bare --image name is looked
 * up and what --version prints. Each case builds a fresh install prefix with the program in bin/
 * and optional images under share/tessarel/sim, plus a working folder. run_sim then starts the
 * program there with --save pointing into a private runtime folder, stops it once it reports
 * ready, and reads back the saved image. The saved bytes show which copy was loaded; a failed
 * lookup must exit 1 with a fixed message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>

#include "sim_fixture.h"

namespace {

// Missing or unreadable files give empty bytes, so a simulator that saved nothing compares equal
// to an empty expected memory.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put_file(const QString& path, const QByteArray& bytes) {
    // section('/', 0, -2) keeps everything before the last slash, so the parent folders of
    // share/tessarel/sim/own.img exist before the write.
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    // ASSERT_TRUE here only leaves put_file; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << qPrintable(path);
}

struct SimRun {
    // Stays -1 when the process had to be killed, along with empty err and memory.
    int exit_code = -1;
    QString err;
    QByteArray memory;  // what it saved at exit
};

// Runs `program` in `folder` with these options until it is ready, then stops
// it and takes the memory it saved; a simulator that does not get ready is
// left to end by itself.
SimRun run_sim(const QString& program, const QString& folder, const QStringList& options) {
    QTemporaryDir runtime;
    const QString save = runtime.filePath("saved.img");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each run gets its own XDG_RUNTIME_DIR, so runs never share one.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, QStringList{"--name", "installed", "--save", save} + options);
    SimRun r;
    // Only the first line is checked. A simulator that fails at once never prints ready, is not
    // terminated, and is simply waited for below.
    if (p.waitForReadyRead(5000) && p.readLine().startsWith("ready ")) {
        p.terminate();
    }
    // Still running after five seconds means it did not stop; it is killed and the result is
    // returned with its defaults.
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exit_code = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    // Read only after the process has ended, so the file holds what it wrote at exit.
    r.memory = file_bytes(save);
    return r;
}

}  // namespace

// A bare --image file name is found in the working folder, else beside the
// installed program in ../share/tessarel/sim, else in the source tree's sim/;
// a path with a folder in it is taken as it is.
TEST(SimInstall, BareImageNamesAreFoundAmongTheShippedImages) {
    const QByteArray source = file_bytes(SimFixture::shipped_image("source_coordinator.img"));
    const QByteArray target = file_bytes(SimFixture::shipped_image("target_coordinator.img"));
    ASSERT_FALSE(source.isEmpty());
    ASSERT_NE(source, target);
    const struct {
        const char* name;
        std::map<QString, QByteArray> installed;  // in <prefix>/share/tessarel/sim
        std::map<QString, QByteArray> working;    // in the working folder
        const char* image;
        int exit_code;
        // The expected saved image: the bytes of whichever copy should be loaded, or empty when
        // loading must fail.
        QByteArray memory;
    } cases[] = {
        {"installed only", {{"own.img", source}}, {}, "own.img", 0, source},
        {"installed before the source tree",
         {{"source_coordinator.img", target}},
         {},
         "source_coordinator.img",
         0,
         target},
        {"working folder first",
         {{"own.img", source}},
         {{"own.img", target}},
         "own.img",
         0,
         target},
        {"source tree", {}, {}, "target_coordinator.img", 0, target},
        {"a path is not looked up", {{"own.img", source}}, {}, "./own.img", 1, {}},
        {"nowhere", {{"own.img", source}}, {}, "other.img", 1, {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir prefix;
        QTemporaryDir work;
        // Copying the program into prefix/bin makes ../share/tessarel/sim resolve inside this
        // temporary prefix.
        const QString program = prefix.filePath("bin/tessarel-sim");
        ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
        ASSERT_TRUE(QFile::copy(SimFixture::program(), program));
        for (const auto& [file, bytes] : c.installed) {
            put_file(prefix.filePath("share/tessarel/sim/" + file), bytes);
        }
        for (const auto& [file, bytes] : c.working) {
            put_file(work.filePath(file), bytes);
        }
        // In "installed before the source tree" the installed source_coordinator.img holds the
        // target's bytes, so saving target proves the installed copy won.
        const SimRun r = run_sim(program, work.path(), {"--image", c.image});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << qPrintable(r.err);
        EXPECT_EQ(r.memory.toStdString(), c.memory.toStdString()) << c.name;
        if (c.exit_code != 0) {
            // The exact message names the image as given, so "./own.img" shows it was not looked
            // up anywhere.
            EXPECT_EQ(r.err, QStringLiteral("tessarel-sim: %1: cannot open: No such file or "
                                            "directory\n")
                                 .arg(c.image))
                << c.name;
        }
    }
}

TEST(SimInstall, VersionNamesTheSimulator) {
    // Both spellings must print the same line to stdout and nothing to stderr.
    for (const char* option : {"--version", "-v"}) {
        QProcess p;
        p.start(SimFixture::program(), {option});
        ASSERT_TRUE(p.waitForFinished(5000)) << option;
        EXPECT_EQ(p.exitCode(), 0) << option;
        EXPECT_EQ(p.readAllStandardOutput(), "tessarel-sim " TESSAREL_TEST_VERSION "\n") << option;
        EXPECT_EQ(p.readAllStandardError(), "") << option;
    }
}
