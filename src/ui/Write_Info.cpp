/*
 * Builds the Writing Settings panel: a title, the write-from-file switch, the Uploaded marker and
 * a scrolling area with one label and one line edit per region row that is not a multi-page name.
 * The switch, the marker and the scrolling area are stored on the window as write_select,
 * write_file_label and fr_write_back. fr_write_back must be set before the rows are added, because
 * add_value_entry parents its widgets to it. Everything starts disabled, and the marker starts
 * hidden. feature_action enables the switch and the entries in mode 2, and write_options toggles
 * between them.
 */
#include "ui/Write_Info.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app/main_window.h"
#include "files/global_vars.h"
#include "files/text_lines.h"
#include "ui/look.h"
#include "ui/region_file.h"

namespace {

// Entry k takes two grid rows in column 4: the label in row 2k and the edit in row 2k+1, so k = 2
// uses rows 4 and 5.
void add_value_entry(MainWindow& window, QGridLayout* layout, int k, const QString& name) {
    const Platform p = window.services.platform;
    auto* label = new QLabel(name, window.fr_write_back);
    label->setFont(entry_label_font(p));
    label->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label, 2 * k, 4, Qt::AlignLeft);

    auto* entry = new QLineEdit(window.fr_write_back);
    entry->setAccessibleName(name);
    entry->setFrame(false);
    entry->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid grey; background: white; }"));
    entry->setFixedWidth(chars_wide(entry, p == Platform::MacOS ? 33 : 50));
    entry->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry, 2 * k + 1, 4, Qt::AlignLeft);
    // Column 3 is kept at least 5 pixels wide as a gap to the left of the entries.
    layout->setColumnMinimumWidth(3, 5);
}

}  // namespace

void write_settings(MainWindow& window) {
    const Platform p = window.services.platform;
    QFrame* panel = make_panel(window.central, QStringLiteral("fr_write"),
                               QStringLiteral("Writing Settings panel"));
    panel->setFixedSize(365, 510);
    auto* layout = static_cast<QGridLayout*>(panel->layout());

    auto* title = new QLabel(QStringLiteral("Writing Settings"), panel);
    title->setFont(title_font(p));
    layout->addWidget(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* sw = new QCheckBox(QStringLiteral("Write From a File"), panel);
    sw->setAccessibleName(QStringLiteral("Write From a File"));
    sw->setFont(button_font(p));
    sw->setStyleSheet(QStringLiteral("QCheckBox { background: white; margin: 5px; }"));
    // clicked fires only on user action, not on setChecked, so resetting the switch in code does
    // not call switch_clicked.
    QObject::connect(sw, &QCheckBox::clicked, &window,
                     [&window](bool on) { window.switch_clicked(on); });
    layout->addWidget(sw, 1, 0, Qt::AlignLeft);

    auto* marker = new QLabel(QStringLiteral("Uploaded"), panel);
    marker->setAccessibleName(QStringLiteral("Uploaded"));
    marker->setStyleSheet(QStringLiteral("QLabel { color: green; margin: 5px; }"));
    if (p == Platform::MacOS) {
        marker->setFont(small_font());
    }
    // Its space is kept while it is hidden, so showing or hiding Uploaded does not shift the
    // switch.
    QSizePolicy keep = marker->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    marker->setSizePolicy(keep);
    layout->addWidget(marker, 1, 1, Qt::AlignLeft);

    // back has no parent until setWidget below puts it inside the scroll area.
    auto* back = new QWidget;
    back->setObjectName(QStringLiteral("fr_write_back"));
    back->setAccessibleName(QStringLiteral("Values to write"));
    back->setAutoFillBackground(true);
    QPalette pal = back->palette();
    pal.setColor(QPalette::Window, Qt::white);
    back->setPalette(pal);
    auto* back_layout = new QGridLayout(back);
    back_layout->setContentsMargins(0, 0, 0, 0);
    back_layout->setSpacing(0);

    auto* view = new QScrollArea(panel);
    view->setAccessibleName(QStringLiteral("Writing Settings viewport"));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 318 pixels of content plus the width of the always-on vertical scroll bar.
    view->setFixedSize(318 + view->verticalScrollBar()->sizeHint().width(), 430);
    layout->addWidget(view, 2, 0, 12, 3, Qt::AlignLeft | Qt::AlignTop);
    // Row 14, just below the view's span, takes any extra height, so the view stays at the top.
    layout->setRowStretch(14, 1);

    window.write_select = sw;
    window.write_file_label = marker;
    window.fr_write_back = back;
    // w is reset to "0" alongside the new, unchecked switch, so write_options starts from the
    // typed-values state.
    window.set_w(QStringLiteral("0"));
    sw->setEnabled(false);
    marker->setVisible(false);
    marker->setEnabled(false);

    QStringList lines;
    if (checked_region_lines(window, global_vars().id_file, lines)) {
        int k = 0;
        for (const QString& line : lines) {
            const QStringList fields = split_fields(line);
            // k grows only when a row is added, so the rows stay contiguous even when multi-page
            // names are skipped.
            if (is_region_row(fields) && !is_multi_page_name(fields.at(0))) {
                add_value_entry(window, back_layout, k++, strip_clone_mark(fields.at(0)));
            }
        }
    }
    // A stretch row after the last one used pushes the entries to the top, and column 5 takes any
    // extra width.
    back_layout->setRowStretch(back_layout->rowCount(), 1);
    back_layout->setColumnStretch(5, 1);
    view->setWidget(back);
    view->setWidgetResizable(true);
    // Only widget children are disabled; back_layout is also a child but is not a QWidget, so the
    // cast skips it.
    for (QObject* child : back->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            w->setEnabled(false);
        }
    }
    // Placed at row 0, column 2, spanning three rows and one column.
    window.place_panel(window.fr_write, panel, 0, 2, 3, 1);
}
