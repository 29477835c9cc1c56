/*
 * Lays out the main window's white central widget on a grid, and serves as the output log, the
 * progress bar, and the holder of the mode and write-switch values. The log methods work on the
 * list widget Lb3 and do nothing, or return 0 or "", while it is not yet built. The panels are put
 * into the grid through place_panel, and the user's clicks set v or w before running the matching
 * operation, while set_v and set_w change the widgets without running anything.
 */
#include "app/main_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>

#include "ui/Program_Callbacks.h"

MainWindow::MainWindow(Services s) : services(std::move(s)) {
    central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);
    grid = new QGridLayout(central);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Spare height goes to the port panel's row, spare width to the right.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setCentralWidget(central);
}

// Adds the line, then scrolls so that the newest line is in view.
void MainWindow::append_line(const QString& text) {
    append_line_no_scroll(text);
    if (Lb3 != nullptr) {
        Lb3->scrollToBottom();
    }
}

void MainWindow::append_line_no_scroll(const QString& text) {
    if (Lb3 != nullptr) {
        Lb3->addItem(text);
    }
}

void MainWindow::clear_log() {
    if (Lb3 != nullptr) {
        Lb3->clear();
    }
}

int MainWindow::line_count() const {
    return Lb3 != nullptr ? Lb3->count() : 0;
}

QString MainWindow::line(int i) const {
    // An index outside 0 to count-1 gives an empty string.
    return (Lb3 != nullptr && i >= 0 && i < Lb3->count()) ? Lb3->item(i)->text() : QString();
}

QStringList MainWindow::log_lines() const {
    QStringList out;
    for (int i = 0; i < line_count(); ++i) {
        out.append(line(i));
    }
    return out;
}

void MainWindow::bar_update(double value) {
    progress_value_ = value;
    if (progress != nullptr) {
        // The bar receives ten times the clamped value: 42.37 gives 423, 150 gives 1000, -5 gives
        // 0, while progress_value_ keeps the value as given.
        const double shown = value < 0 ? 0 : (value > 100 ? 100 : value);
        progress->setValue(static_cast<int>(shown * 10));
    }
    // Redraw now, while the operation holds the GUI thread; no input is handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::set_v(int value) {
    v = value;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted around
    // each change; this lets a value of 0 clear all three, and a value of 2 checks radio2 alone.
    QRadioButton* buttons[] = {radio1, radio2, radio3};
    for (int i = 0; i < 3; ++i) {
        if (buttons[i] == nullptr) {
            continue;
        }
        QButtonGroup* group = buttons[i]->group();
        if (group != nullptr) {
            group->setExclusive(false);
        }
        buttons[i]->setChecked(value == i + 1);
        if (group != nullptr) {
            group->setExclusive(true);
        }
    }
}

void MainWindow::set_w(const QString& value) {
    w = value;
    if (write_select != nullptr) {
        // Only "1" checks the box; any other text unchecks it.
        write_select->setChecked(value == QLatin1String("1"));
    }
}

// Walks the children in creation order and pairs each entry with the label just before it. Label
// A, entry 1, entry 2 gives (A, 1) and (null, 2); of two labels in a row, only the later one is
// used.
std::vector<std::pair<QLabel*, QLineEdit*>> MainWindow::value_entries() const {
    std::vector<std::pair<QLabel*, QLineEdit*>> out;
    if (fr_write_back == nullptr) {
        return out;
    }
    QLabel* pending = nullptr;
    for (QObject* child : fr_write_back->children()) {
        if (auto* label = qobject_cast<QLabel*>(child)) {
            pending = label;
        } else if (auto* entry = qobject_cast<QLineEdit*>(child)) {
            out.emplace_back(pending, entry);
            pending = nullptr;
        }
    }
    return out;
}

void MainWindow::place_panel(QFrame*& member, QFrame* panel, int row, int column, int row_span,
                             int column_span) {
    // deleteLater waits for the event loop, so an old panel is not destroyed while one of its own
    // handlers is still running.
    if (member != nullptr) {
        grid->removeWidget(member);
        member->hide();
        member->deleteLater();
    }
    member = panel;
    // Aligning left and top keeps the panel at its own size instead of stretching it to fill the
    // cell.
    grid->addWidget(panel, row, column, row_span, column_span, Qt::AlignLeft | Qt::AlignTop);
    panel->show();
    // The output log is wider than the panels above it; the Writing Settings
    // panel stays in front of its right end.
    if (fr_write != nullptr) {
        fr_write->raise();
    }
}

// The button already shows the user's choice, so only the value is stored before the operation
// runs.
void MainWindow::radio_clicked(int value) {
    v = value;
    feature_action(*this);
}

void MainWindow::switch_clicked(bool on) {
    // The switch is kept as the text "1" or "0", the form that set_w reads.
    w = on ? QStringLiteral("1") : QStringLiteral("0");
    write_options(*this);
}

// Separators are skipped; the first entry whose text matches exactly is returned, and null when
// none matches.
QAction* menu_entry(QMenu* menu, const QString& label) {
    if (menu == nullptr) {
        return nullptr;
    }
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->text() == label) {
            return a;
        }
    }
    return nullptr;
}

// Separators take up positions too; a position outside the list gives null.
QAction* menu_entry_at(QMenu* menu, int position) {
    if (menu == nullptr) {
        return nullptr;
    }
    const QList<QAction*> actions = menu->actions();
    return (position >= 0 && position < actions.size()) ? actions.at(position) : nullptr;
}
