/*
 * Runs one simulator process for a test and watches it until it ends. The constructor creates a
 * private work folder, and also a runtime folder unless one is passed in to share. It starts the
 * program with its save and trace files inside the work folder and XDG_RUNTIME_DIR set to the
 * runtime folder, then waits for a "ready <terminal>" line on stdout. Later, next_line reads
 * stdout one line at a time: memory() uses it to wait for "saved" after SIGUSR1, while
 * received_frames() rereads the trace file. stop(), wait_for_exit() and the destructor all finish
 * in check_end, which reports a bad ending at most once, and only for a process that became ready.
 */
#include "sim_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <stdexcept>

#ifndef TESSAREL_SIM_PATH
#error "TESSAREL_SIM_PATH must name the tessarel-sim binary"
#endif
#ifndef TESSAREL_SIM_IMAGE_DIR
#error "TESSAREL_SIM_IMAGE_DIR must name the folder of the shipped images"
#endif

namespace {

// Each wait has its own limit. Starting can therefore take up to 10 s: 5000 ms for the process to
// start, then 5000 ms more for its ready line.
constexpr int kReadyMs = 5000;
constexpr int kSaveMs = 5000;
constexpr int kStopMs = 5000;

// Gives an empty string when the file cannot be opened. A trace or save file the simulator has not
// written yet therefore reads as empty.
QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

}  // namespace

// Throws std::runtime_error in three cases: either folder cannot be made, the process does not
// start within kReadyMs, or its first stdout line is not a ready line. work_ is created in the
// initializer list because the save and trace paths below point into it.
SimFixture::SimFixture(const QString& name, const QString& image, const QStringList& extra_args,
                       const QString& runtime_dir)
    : name_(name), work_(std::make_unique<QTemporaryDir>()) {
    if (!work_->isValid()) {
        throw std::runtime_error("SimFixture: cannot create a temporary folder");
    }
    // An empty runtime_dir gives this fixture a folder of its own, deleted with it. A folder
    // passed in is shared, so several simulators can announce into one place.
    if (runtime_dir.isEmpty()) {
        own_runtime_ = std::make_unique<QTemporaryDir>();
        if (!own_runtime_->isValid()) {
            throw std::runtime_error("SimFixture: cannot create a runtime folder");
        }
        runtime_dir_ = own_runtime_->path();
    } else {
        runtime_dir_ = runtime_dir;
    }
    // Both files are removed together with the work folder when the fixture is destroyed.
    save_path_ = work_->filePath(QStringLiteral("memory.img"));
    trace_path_ = work_->filePath(QStringLiteral("trace.txt"));

    QStringList args{QStringLiteral("--name"),  name,       QStringLiteral("--save"), save_path_,
                     QStringLiteral("--trace"), trace_path_};
    if (!image.isEmpty()) {
        args << QStringLiteral("--image") << image;
    }
    args << extra_args;

    // Only XDG_RUNTIME_DIR is changed and the rest of the environment is inherited, so
    // announce_dir() is derived from the same folder the simulator uses.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir_);
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setProgram(program());
    process_->setArguments(args);
    process_->start();
    if (!process_->waitForStarted(kReadyMs)) {
        throw std::runtime_error("SimFixture: cannot start " TESSAREL_SIM_PATH ": " +
                                 process_->errorString().toStdString());
    }
    // The first line must be "ready " followed by the terminal path. mid(6) skips that
    // six-character prefix, so for "ready /dev/pts/7" pty_path_ becomes "/dev/pts/7".
    const QString line = next_line(kReadyMs);
    if (!line.startsWith(QStringLiteral("ready "))) {
        // started_ is still false here, so stop() ends the process without check_end adding a test
        // failure. The thrown error quotes stderr instead.
        stop();
        const QString err = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
        throw std::runtime_error("tessarel-sim " + name.toStdString() +
                                 " did not become ready: " + err.toStdString());
    }
    pty_path_ = line.mid(6);
    started_ = true;
}

SimFixture::~SimFixture() {
    try {
        stop();
    } catch (...) {
    }
}

// Returns a buffered line as soon as there is one, even after the process has ended, because
// canReadLine is checked first. Otherwise it waits for more output for the time that is left, and
// gives "" once the process has stopped or the deadline has passed. qMax keeps each wait at 1 ms
// or more, since remainingTime() can be 0 or negative.
QString SimFixture::next_line(int timeout_ms) const {
    const QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        if (process_->canReadLine()) {
            return QString::fromLocal8Bit(process_->readLine()).trimmed();
        }
        if (process_->state() == QProcess::NotRunning || deadline.hasExpired()) {
            return QString();
        }
        process_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
}

// Fixtures that share a runtime_dir return the same folder, so one discovery scan sees all of
// their announcements.
QString SimFixture::announce_dir() const {
    return runtime_dir_ + QStringLiteral("/tessarel/coordinators");
}

// Rereads the whole trace file on every call. Blank lines are dropped and the rest are trimmed,
// and the list is empty while the file does not exist yet.
QStringList SimFixture::received_frames() const {
    QStringList frames;
    for (const QString& line : read_text(trace_path_).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            frames.append(line.trimmed());
        }
    }
    return frames;
}

// While the process runs, this asks for a fresh save with SIGUSR1 and reads stdout until "saved".
// Other lines are skipped, and "save-failed" or a timeout throws. The lines read here are used up
// and are not seen by later reads. After the process has ended, the file it saved on exit is read
// directly.
QString SimFixture::memory() const {
    if (running()) {
        ::kill(static_cast<pid_t>(process_->processId()), SIGUSR1);
        // The simulator says "saved" once the new file has been renamed into place.
        for (;;) {
            // Each line gets its own kSaveMs, so a simulator that keeps printing other lines
            // stretches the total wait.
            const QString line = next_line(kSaveMs);
            if (line == QStringLiteral("saved")) {
                break;
            }
            if (line.isEmpty() || line == QStringLiteral("save-failed")) {
                throw std::runtime_error("tessarel-sim " + name_.toStdString() +
                                         " did not save its memory");
            }
        }
    }
    return read_text(save_path_);
}

// A process that is still starting counts as running, since only NotRunning is excluded.
bool SimFixture::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

// Returns false without checking the ending if the process outlives timeout_ms. A true result
// means the ending has been checked, which may have added a test failure.
bool SimFixture::wait_for_exit(int timeout_ms) {
    if (running()) {
        process_->waitForFinished(timeout_ms);
    }
    if (running()) {
        return false;
    }
    check_end();
    return true;
}

// The two flags make this run at most once per fixture, and never for a process that never became
// ready. ADD_FAILURE records a failure without returning, so it can be called from the destructor.
void SimFixture::check_end() {
    if (!started_ || end_checked_) {
        return;
    }
    end_checked_ = true;
    const QString err = QString::fromLocal8Bit(process_->readAllStandardError());
    // A zero exit code still fails when stderr holds a sanitizer report or a "runtime error:"
    // line.
    const bool report =
        err.contains(QStringLiteral("Sanitizer")) || err.contains(QStringLiteral("runtime error:"));
    // A process that is killed by stop() after SIGTERM was ignored has a non-normal exit status,
    // so it is reported as "killed or crashed".
    if (process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0 || report) {
        ADD_FAILURE() << "tessarel-sim " << name_.toStdString() << " ended badly ("
                      << (process_->exitStatus() == QProcess::NormalExit
                              ? "exit status " + std::to_string(process_->exitCode())
                              : std::string("killed or crashed"))
                      << "):\n"
                      << err.toStdString();
    }
}

// Sends SIGTERM first, then SIGKILL if the process still runs after kStopMs. Each step waits up to
// kStopMs, so stopping can take about 10 s. A process that had to be killed fails the test through
// check_end.
void SimFixture::stop() {
    if (!running()) {
        check_end();
        return;
    }
    process_->terminate();  // SIGTERM: the simulator saves and removes its link
    if (!process_->waitForFinished(kStopMs)) {
        process_->kill();
        process_->waitForFinished(kStopMs);
    }
    check_end();
}

// Returns 0 once the process has ended, so callers check the result before sending a signal.
qint64 SimFixture::process_id() const {
    return running() ? process_->processId() : 0;
}

// The path is fixed at build time by TESSAREL_SIM_PATH, and the #error lines stop the build if it
// is missing.
QString SimFixture::program() {
    return QStringLiteral(TESSAREL_SIM_PATH);
}

QString SimFixture::shipped_image(const QString& file_name) {
    return QStringLiteral(TESSAREL_SIM_IMAGE_DIR "/") + file_name;
}
