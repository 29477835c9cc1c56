/*
 * Supplies the window's fonts by platform, the white outlined panel frame with its grid, size
 * measures in characters and lines, and the scroll bar style. macOS uses the system's smallest
 * readable font, and other platforms use Helvetica.
 */
#include "ui/look.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QScrollBar>

namespace {

QFont helvetica(int points, bool bold) {
    QFont f(QStringLiteral("Helvetica"), points);
    // The SansSerif hint lets Qt pick a sans-serif font where Helvetica is not installed.
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

QFont mac_small(bool emphasized) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    f.setBold(emphasized);
    return f;
}

}  // namespace

QFont title_font(Platform p) {
    return p == Platform::MacOS ? mac_small(true) : helvetica(10, true);
}

QFont choice_font(Platform p) {
    return p == Platform::MacOS ? mac_small(false) : helvetica(10, false);
}

QFont button_font(Platform p) {
    return p == Platform::MacOS ? mac_small(false) : helvetica(10, true);
}

QFont entry_label_font(Platform p) {
    return p == Platform::MacOS ? mac_small(false) : helvetica(9, false);
}

QFont small_font() {
    return mac_small(false);
}

QGridLayout* dress_panel(QFrame* panel, const QString& name, const QString& accessible_name,
                         int border) {
    panel->setObjectName(name);
    panel->setAccessibleName(accessible_name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid black; }").arg(name));
    auto* layout = new QGridLayout(panel);
    // One extra pixel on each side clears the 1-pixel outline, so the default border of 5 gives
    // margins of 6.
    layout->setContentsMargins(border + 1, border + 1, border + 1, border + 1);
    layout->setSpacing(0);
    return layout;
}

int chars_wide(const QWidget* w, int chars) {
    // Uses the width of the digit 0 in the widget's current font. Example: zeros 8 pixels wide and
    // 10 characters give 80.
    return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

int lines_tall(const QWidget* w, int lines) {
    return QFontMetrics(w->font()).lineSpacing() * lines;
}

void dress_scroll_bar(QScrollBar* bar) {
    // The width is read before the style sheet is set. It then serves as the bar's width and as
    // the height of both arrow buttons, which sit in margins of the same size at the top and
    // bottom.
    const int extent = bar->sizeHint().width();
    bar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: #ececec; width: %1px; margin: %1px 0 %1px 0; }"
            "QScrollBar::handle:vertical { background: #9a9a9a; min-height: 20px;"
            " margin: 1px 2px; border-radius: 3px; }"
            "QScrollBar::handle:vertical:hover { background: #7a7a7a; }"
            "QScrollBar::handle:vertical:disabled { background: #c8c8c8; }"
            "QScrollBar::add-line:vertical { subcontrol-origin: margin;"
            " subcontrol-position: bottom; height: %1px; }"
            "QScrollBar::sub-line:vertical { subcontrol-origin: margin;"
            " subcontrol-position: top; height: %1px; }")
            .arg(extent));
}
