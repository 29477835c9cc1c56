/*
 * Measures how long start-up takes, up to the window's first paint, when an environment variable
 * asks for it. The event filter notes the first Paint event and then removes itself, and a zero
 * timer runs report once that paint is done. report writes one line to stderr or appends it to a
 * file, and it can end the program afterwards.
 */
#include "app/startup_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#include "app/process_figures.h"

namespace {

double ms(qint64 ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

StartupReport::StartupReport(QWidget& window, qint64 main_entered_ns)
    : window_(window), main_entered_ns_(main_entered_ns) {
    // "1" sends the report to stderr, any other non-empty value names the file to append to, and
    // an empty value turns the report off.
    target_ = qEnvironmentVariable("TESSAREL_STARTUP_REPORT");
    exit_after_ = qEnvironmentVariable("TESSAREL_EXIT_AFTER_STARTUP") == QLatin1String("1");
    bool given = false;
    // A value that does not parse or is not positive is ignored.
    const qint64 launched = qEnvironmentVariable("TESSAREL_STARTUP_LAUNCHED_NS").toLongLong(&given);
    if (given && launched > 0) {
        launched_wall_ns_ = launched;
    }
    if (!target_.isEmpty()) {
        window_.installEventFilter(this);
    }
}

qint64 StartupReport::boot_clock_ns() {
    return process_clock_ns();
}

bool StartupReport::eventFilter(QObject* watched, QEvent* event) {
    // paint_event_ns_ stays 0 until the first paint, so later paints are passed over.
    if (watched == &window_ && event->type() == QEvent::Paint && paint_event_ns_ == 0) {
        paint_event_ns_ = boot_clock_ns();
        window_.removeEventFilter(this);
        // Runs once the paint that this event starts (the window and every
        // panel in it) has been done.
        QTimer::singleShot(0, this, [this] { report(); });
    }
    // The event goes on to the window unchanged.
    return QObject::eventFilter(watched, event);
}

qint64 StartupReport::start_ns() const {
    if (launched_wall_ns_ < 0) {
        return process_start_ns();
    }
    // The launcher's wall-clock time, moved onto the boot clock.
    const qint64 wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // With the wall clock at 1,000,000,000,500, the boot clock at 20,000 and the launch at
    // 1,000,000,000,100, start = 1,000,000,000,100 - 999,999,980,500 = 19,600, which is 400 ns
    // before now on the boot clock.
    return launched_wall_ns_ - (wall - boot_clock_ns());
}

void StartupReport::report() {
    const qint64 painted = boot_clock_ns();
    const qint64 start = start_ns();
    // The first two times need a known start and are -1 without one; main_ms is always counted
    // from the moment main was entered.
    const QByteArray line = QStringLiteral(
                                "tessarel startup: first_paint_ms=%1 paint_event_ms=%2 main_ms=%3 "
                                "rss_kb=%4 size=%5x%6\n")
                                .arg(start < 0 ? -1.0 : ms(painted - start), 0, 'f', 1)
                                .arg(start < 0 ? -1.0 : ms(paint_event_ns_ - start), 0, 'f', 1)
                                .arg(ms(painted - main_entered_ns_), 0, 'f', 1)
                                .arg(resident_kb())
                                .arg(window_.width())
                                .arg(window_.height())
                                .toUtf8();
    if (target_ == QLatin1String("1")) {
        std::fputs(line.constData(), stderr);
    } else {
        QFile file(target_);
        // When the file cannot be written, only this message goes to stderr, not the report line.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) < 0) {
            std::fprintf(stderr, "tessarel: cannot write the start-up report to %s\n",
                         qPrintable(target_));
        }
    }
    if (exit_after_) {
        // Ends the event loop, so start_application returns.
        QCoreApplication::quit();
    }
}
