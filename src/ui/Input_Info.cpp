/*
 * Builds the applications panel and the ports panel. At startup, input_settings creates both
 * panels and stores the three radio buttons and two port lists on the window. It then fills both
 * lists with the same scanned port names and disables them. Later calls rebuild nothing: they call
 * set_v(0), clear both selections and disable the lists again. Both helpers cast the panel's
 * layout to QGridLayout, so make_panel must give each panel a grid layout.
 */
#include "ui/Input_Info.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/main_window.h"
#include "ui/look.h"
#include "ui/selection_list.h"

namespace {

// The button's id in the group and the value sent on click are both `value`.
QRadioButton* add_choice(MainWindow& window, QFrame* panel, QButtonGroup* group, int row, int value,
                         const QString& text) {
    auto* radio = new QRadioButton(text, panel);
    radio->setAccessibleName(text);
    radio->setFont(choice_font(window.services.platform));
    group->addButton(radio, value);
    static_cast<QGridLayout*>(panel->layout())->addWidget(radio, row, 0, Qt::AlignLeft);
    radio->setContentsMargins(5, 0, 5, 0);
    // A click on the chosen button runs its command again.
    QObject::connect(radio, &QRadioButton::clicked, &window,
                     [&window, value] { window.radio_clicked(value); });
    return radio;
}

// A port list shown through a 130 x 64 viewport with its own scroll bar.
SelectionList* add_port_list(MainWindow& window, QFrame* panel, int row, const QString& name) {
    const Platform p = window.services.platform;
    auto* layout = static_cast<QGridLayout*>(panel->layout());
    auto* label = new QLabel(name, panel);
    label->setFont(title_font(p));
    layout->addWidget(label, row, 0, Qt::AlignLeft);

    // Created without a parent; setWidget below hands it to the scroll area.
    auto* list = new SelectionList(SelectionList::Mode::Single);
    list->setAccessibleName(name);
    if (p == Platform::MacOS) {
        list->setFont(small_font());
    }
    // The list gets a fixed size, and the viewport shows only a part of it at a time.
    list->setFixedSize(chars_wide(list, 30), lines_tall(list, 50));

    auto* view = new QScrollArea(panel);
    view->setAccessibleName(name + QStringLiteral(" viewport"));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWidget(list);
    // The visible width stays 130 because the always-on scroll bar's width is added on top.
    view->setFixedSize(130 + view->verticalScrollBar()->sizeHint().width(), 64);
    // The label sits at `row` and the viewport spans the next three rows and two columns, which is
    // why the two lists start at rows 5 and 10.
    layout->addWidget(view, row + 1, 0, 3, 2, Qt::AlignLeft);
    return list;
}

}  // namespace

void input_settings(MainWindow& window, bool startup) {
    if (!startup) {
        window.set_v(0);
        window.Lb1->clear_selection_all();
        window.Lb2->clear_selection_all();
        window.Lb1->setEnabled(false);
        window.Lb2->setEnabled(false);
        return;
    }
    const Platform p = window.services.platform;

    QFrame* choice =
        make_panel(window.central, QStringLiteral("fr"), QStringLiteral("Applications panel"));
    // Fixed panel sizes apply only on macOS; elsewhere the layout sizes the panel.
    if (p == Platform::MacOS) {
        choice->setFixedSize(175, 105);
    }
    auto* choice_layout = static_cast<QGridLayout*>(choice->layout());
    auto* heading = new QLabel(QStringLiteral("Applications:"), choice);
    heading->setFont(title_font(p));
    heading->setContentsMargins(5, 5, 5, 5);
    choice_layout->addWidget(heading, 0, 0, Qt::AlignLeft);
    auto* group = new QButtonGroup(choice);
    window.radio1 =
        add_choice(window, choice, group, 1, 1, QStringLiteral("Read from existing ZC"));
    window.radio2 = add_choice(window, choice, group, 2, 2, QStringLiteral("Write to new ZC"));
    window.radio3 = add_choice(window, choice, group, 3, 3, QStringLiteral("Clone Content"));
    // Called once the radios exist, the same call the non-startup path makes.
    window.set_v(0);
    window.place_panel(window.fr, choice, 0, 0, 1, 1);

    QFrame* ports =
        make_panel(window.central, QStringLiteral("fr_ports"), QStringLiteral("Ports panel"));
    if (p == Platform::MacOS) {
        ports->setFixedSize(175, 250);
    }
    static_cast<QGridLayout*>(ports->layout())->setSpacing(5);
    window.Lb1 = add_port_list(window, ports, 5, QStringLiteral("Read Port"));
    window.Lb2 = add_port_list(window, ports, 10, QStringLiteral("Write Port"));
    window.place_panel(window.fr_ports, ports, 1, 0, 1, 1);

    // Both lists receive every scanned name in the same order, so either port can be chosen from
    // the same set.
    for (const QString& name : window.services.scan_ports()) {
        window.Lb1->insert_item(name);
        window.Lb2->insert_item(name);
    }
    // Both lists start disabled, as after a reset.
    window.Lb1->setEnabled(false);
    window.Lb2->setEnabled(false);
}
