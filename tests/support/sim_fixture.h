#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// Starts a tessarel-sim on a pseudo-terminal for one test and stops it again.
//
// Once it has started, the simulator must end well: exit status 0 and no
// sanitizer report on stderr. Anything else fails the test that ran it, when
// the fixture sees it end (stop(), wait_for_exit() or the destructor).
//
// Each fixture announces its coordinator in a private folder of its own (a
// temporary XDG_RUNTIME_DIR), so tests never see each other's coordinators
// nor the user's. Fault options are passed to the simulator as they are; see
// `tessarel-sim --help`. Request selectors there are CMD0CMD1 in hex,
// optionally followed by "/ITEM" and "/SUB" (four hex digits each), e.g.
// "2108", "2108/0021", "2133/0004/0001".
class SimFixture {
public:
    // `image` is an image file path ("" starts with an empty memory);
    // `extra_args` are further simulator options such as faults.
    explicit SimFixture(const QString& name, const QString& image = QString(),
                        const QStringList& extra_args = QStringList(),
                        const QString& runtime_dir = QString());
    ~SimFixture();
    SimFixture(const SimFixture&) = delete;
    SimFixture& operator=(const SimFixture&) = delete;

    // The terminal the tool opens.
    QString pty_path() const { return pty_path_; }
    // The name discovery lists it under on Linux ("sim-" and the name).
    QString display_name() const { return QStringLiteral("sim-") + name_; }
    // The folder that holds the announced links (for DiscoveryEnv).
    QString announce_dir() const;
    // The XDG_RUNTIME_DIR the simulator was started with.
    QString runtime_dir() const { return runtime_dir_; }

    // Every request frame the simulator has received so far, as lower-case
    // hex of the whole frame (SOF to FCS), in order.
    QStringList received_frames() const;

    // The simulator's memory now, in its image format (it saves on request).
    // Once the simulator has ended: the memory it saved at exit.
    QString memory() const;

    // Stops the simulator (SIGTERM) and waits for it.
    void stop();

    // Whether the simulator is still running.
    bool running() const;
    // Waits until the simulator ends by itself (e.g. after --hangup-after);
    // false if it still runs after `timeout_ms`.
    bool wait_for_exit(int timeout_ms = 5000);

    // The simulator's process id (0 once it has ended), for sending signals.
    qint64 process_id() const;

    // Path of an image file shipped in sim/ (e.g. "source_coordinator.img").
    static QString shipped_image(const QString& file_name);
    // Path of the tessarel-sim program.
    static QString program();

private:
    QString name_;
    QString pty_path_;
    QString runtime_dir_;
    std::unique_ptr<QTemporaryDir> own_runtime_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<QProcess> process_;
    QString save_path_;
    QString trace_path_;

    // Set once the simulator became ready; from then on its end is checked.
    bool started_ = false;
    bool end_checked_ = false;

    // The next line the simulator prints on stdout, "" when none comes in time.
    QString next_line(int timeout_ms) const;
    // Fails the running test when the simulator, now ended, ended badly.
    void check_end();
};
