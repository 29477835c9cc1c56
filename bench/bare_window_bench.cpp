// A bare Qt main window, to measure the tool's start-up against: one label in
// a window of the size given, reported by the same start-up report as the
// tool (TESSAREL_STARTUP_REPORT, TESSAREL_EXIT_AFTER_STARTUP).
//
//   tessarel-bench-bare-window WIDTHxHEIGHT
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>

#include "app/startup_report.h"

int main(int argc, char** argv) {
    const qint64 entered = StartupReport::boot_clock_ns();
    QApplication app(argc, argv);
    const QStringList size = app.arguments().value(1).split(QLatin1Char('x'));
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("A bare window"), &window));
    if (size.size() == 2) {
        window.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    StartupReport report(window, entered);
    window.show();
    return app.exec();
}
