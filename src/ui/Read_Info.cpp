/*
 * Builds the Reading Settings panel, which holds a multi-selection region list inside a vertical
 * scroll area, and stores the list on the window as Lb4. The list is filled from the region
 * configuration file with "All Regions" followed by each region row's name, with its clone mark
 * stripped. It is disabled at the end, and feature_action later enables it for modes 1 and 3.
 * Panel sizes differ between macOS and other platforms.
 */
#include "ui/Read_Info.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "app/main_window.h"
#include "files/File_Check.h"
#include "files/global_vars.h"
#include "files/text_lines.h"
#include "ui/look.h"
#include "ui/region_file.h"
#include "ui/selection_list.h"

void read_settings(MainWindow& window) {
    const Platform p = window.services.platform;
    QFrame* panel =
        make_panel(window.central, QStringLiteral("fr_read_main"),
                   QStringLiteral("Reading Settings panel"), p == Platform::MacOS ? 4 : 5);
    if (p == Platform::MacOS) {
        panel->setFixedSize(302, 365);
    } else {
        panel->setFixedSize(300, 351);
    }
    auto* layout = static_cast<QGridLayout*>(panel->layout());
    auto* title = new QLabel(QStringLiteral("Reading Settings"), panel);
    title->setFont(title_font(p));
    layout->addWidget(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* list = new SelectionList(SelectionList::Mode::Multi);
    list->setAccessibleName(QStringLiteral("Reading Settings"));
    if (p == Platform::MacOS) {
        list->setFont(small_font());
    }
    // The list is given a height of 100 lines, so the scroll area, not the list, does the
    // scrolling.
    list->setFixedSize(chars_wide(list, 43), lines_tall(list, 100));
    auto* view = new QScrollArea(panel);
    view->setAccessibleName(QStringLiteral("Reading Settings viewport"));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWidget(list);
    // 250 for the content plus 5 for the margin plus the scroll bar's own width, so the always-on
    // bar does not cover the list.
    view->setFixedSize(250 + 5 + view->verticalScrollBar()->sizeHint().width(), 315);
    view->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(view, 1, 0, 8, 6, Qt::AlignLeft | Qt::AlignTop);
    window.Lb4 = list;

    QStringList lines;
    // Nothing is inserted when checked_region_lines returns false, and the list stays empty.
    if (checked_region_lines(window, global_vars().id_file, lines)) {
        // All Regions is added only when the file has some text, so an empty file gives an empty
        // list.
        if (max_width_file(lines) != 0) {
            list->insert_item(QStringLiteral("All Regions"));
        }
        for (const QString& line : lines) {
            const QStringList fields = split_fields(line);
            if (is_region_row(fields)) {
                list->insert_item(strip_clone_mark(fields.at(0)));
            }
        }
    }
    // It is disabled after filling, because a disabled list ignores insert requests, as
    // feature_action notes.
    list->setEnabled(false);
    window.place_panel(window.fr_read_main, panel, 0, 1, 2, 1);
}
