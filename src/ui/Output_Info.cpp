/*
 * Builds the output panel, which holds the Start Process button, a progress bar and a read-only
 * output log, and hands all three to the window as start_button, progress and Lb3. The button
 * starts disabled, and feature_action enables it once an application is chosen. Sizes depend on
 * the platform and are given in characters and lines. The widgets are stored on the window before
 * the progress is reset and the welcome lines are written, because those calls reach them through
 * the window.
 */
#include "ui/Output_Info.h"

#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "app/main_window.h"
#include "operations/Start_Callback.h"
#include "ui/look.h"

void output_settings(MainWindow& window) {
    const Platform p = window.services.platform;
    QFrame* panel = make_panel(window.central, QStringLiteral("fr_output_main"),
                               QStringLiteral("Output panel"));
    auto* layout = static_cast<QGridLayout*>(panel->layout());

    auto* start = new QPushButton(QStringLiteral("Start Process"), panel);
    start->setAccessibleName(QStringLiteral("Start Process"));
    start->setFont(button_font(p));
    // Width is measured in characters of the button's own font: 19 on macOS and 18 elsewhere.
    start->setFixedWidth(chars_wide(start, p == Platform::MacOS ? 19 : 18));
    start->setEnabled(false);
    QObject::connect(start, &QPushButton::clicked, &window, [&window] { start_option(window); });
    layout->addWidget(start, 13, 0, Qt::AlignLeft);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* bar = new QProgressBar(panel);
    bar->setAccessibleName(QStringLiteral("Progress"));
    bar->setOrientation(Qt::Horizontal);
    // With a range of 0 to 1000, a value of 500 fills half the bar.
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedWidth(p == Platform::MacOS ? 300 : 290);
    if (p == Platform::MacOS) {
        bar->setFixedHeight(12);
    }
    layout->addWidget(bar, 13, 1, Qt::AlignLeft);

    auto* log = new QListWidget(panel);
    log->setAccessibleName(QStringLiteral("Output Log"));
    log->setSelectionMode(QAbstractItemView::NoSelection);
    log->setFocusPolicy(Qt::NoFocus);
    log->setFrameShape(QFrame::NoFrame);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (p == Platform::MacOS) {
        log->setFont(small_font());
    }
    // The log is sized to about 78 characters (66 on macOS) by 6 lines, and its scroll bars are
    // off, so older lines move out of view.
    log->setFixedSize(chars_wide(log, p == Platform::MacOS ? 66 : 78), lines_tall(log, 6));
    layout->addWidget(log, 14, 0, 5, 4, Qt::AlignLeft);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);

    // These must be set before reset_progress and append_line below, which use the window's
    // members rather than these locals.
    window.start_button = start;
    window.progress = bar;
    window.Lb3 = log;
    window.reset_progress();
    // The old fr_output_main and the new panel go to place_panel, which puts the panel at row 2,
    // column 0, spanning one row and three columns.
    window.place_panel(window.fr_output_main, panel, 2, 0, 1, 3);

    window.append_line(QStringLiteral("Welcome to Tessarel!"));
    window.append_line(QStringLiteral("Please select an Application then Port/s"));
    window.append_line(
        QStringLiteral("Press [Start Process] to begin once all selections have been made."));
}
