// Appends 100,000 lines to the output log of a shown window, as a long run or
// a large settings file would, and prints the time it took:
//
//   log_append_ms X lines N
//
// Run offscreen (QT_QPA_PLATFORM=offscreen) or on a display.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "ui/output_panel.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    OutputPanel panel(Platform::Linux);
    panel.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i) {
        panel.append_line(
            QStringLiteral("Failure: Could not read tc_link_key_table entry 0x%1 (no reply); a "
                           "line long enough to wrap once in the log's width")
                .arg(i, 4, 16, QLatin1Char('0')));
        if (i % 1000 == 0) {
            // The window redraws now and then during a run.
            QApplication::processEvents();
        }
    }
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();
    std::printf("log_append_ms %lld lines %d count %d\n", static_cast<long long>(ms), lines,
                panel.line_count());
    return panel.line_count() == lines ? 0 : 1;
}
