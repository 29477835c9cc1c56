#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Start-up figures for the benchmark (scripts/bench.sh), taken when the
// environment asks for them:
//
//   TESSAREL_STARTUP_REPORT=1      one line on stderr
//   TESSAREL_STARTUP_REPORT=PATH   the line appended to the file PATH
//   TESSAREL_EXIT_AFTER_STARTUP=1  and then the program quits
//   TESSAREL_STARTUP_LAUNCHED_NS=N the wall-clock time (ns since 1970) at
//                                  which a launcher started the program
//
// The line reads
//
//   tessarel startup: first_paint_ms=A paint_event_ms=B main_ms=C rss_kb=D size=WxH
//
// A is the time from the process's start until the window's first paint has
// been done; B until that paint's event reached the window; C the time from
// main() to the first paint done; D the resident memory (VmRSS) then; W and H
// the window's size. The start is the launcher's time when it gives one
// (exact to the clock), else the start time the kernel keeps (in clock ticks
// of 10 ms, so A may be up to one tick long). Without a launcher's time, A
// and B are figures of Linux, as D is (process_figures.h): elsewhere they
// read -1.
class StartupReport : public QObject {
public:
    // `main_entered_ns`: boot_clock_ns() at the start of main().
    StartupReport(QWidget& window, qint64 main_entered_ns);

    // CLOCK_BOOTTIME in nanoseconds, the clock the kernel counts the
    // process start time on; the steady clock on macOS and Windows.
    static qint64 boot_clock_ns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();
    // The process's start on boot_clock_ns(), -1 when not known.
    qint64 start_ns() const;

    QWidget& window_;
    qint64 main_entered_ns_;
    qint64 paint_event_ns_ = 0;
    QString target_;
    qint64 launched_wall_ns_ = -1;
    bool exit_after_ = false;
};
