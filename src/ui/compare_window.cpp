/*
 * Shows the result of a comparison in its own top-level window, which deletes itself when closed.
 * The window holds a plain-text caption naming the port and a read-only table with one row per
 * difference, in the order given. The window is at most 900 by 420 and is centred in the primary
 * screen's usable area. Escape closes it, and any other key goes to QWidget.
 */
#include "ui/compare_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The preferred size, which is also the cap: a larger screen still gets 900 by 420.
constexpr int kWidth = 900;
constexpr int kHeight = 420;

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cell cannot be edited, but its text can still be selected.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

CompareWindow::CompareWindow(const QString& port, const QList<ComparedValue>& differences,
                             QWidget* parent)
    : QWidget(parent, Qt::Window) {
    // Closing frees the window, so neither it nor the pointer from table() may be used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Compare with %1").arg(port));
    setAccessibleName(QStringLiteral("Compare with Device"));

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QStringLiteral("Values that differ between %1 and the content file:").arg(port), this);
    // Plain text keeps a port name from being read as rich text.
    caption->setTextFormat(Qt::PlainText);
    caption->setAccessibleName(QStringLiteral("Compare caption"));
    layout->addWidget(caption);

    table_ = new QTableWidget(static_cast<int>(differences.size()), 4, this);
    table_->setAccessibleName(QStringLiteral("Differences"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Region"), QStringLiteral("Entry"),
                                       QStringLiteral("On the device"),
                                       QStringLiteral("In the file")});
    table_->verticalHeader()->setVisible(false);
    table_->setTextElideMode(Qt::ElideNone);
    table_->setWordWrap(false);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < differences.size(); ++row) {
        const ComparedValue& v = differences.at(row);
        table_->setItem(row, 0, cell(v.region));
        table_->setItem(row, 1, cell(v.entry));
        table_->setItem(row, 2,
                        cell(v.on_device.isEmpty() ? QStringLiteral("(absent)") : v.on_device));
        table_->setItem(row, 3, cell(v.in_file));
    }
    // Values are shown whole: the columns take their contents' width.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table_);

    // Inside the screen's usable area.
    QRect area(0, 0, kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    resize(std::min(kWidth, area.width()), std::min(kHeight, area.height()));
    // Example: a usable area of 1280 by 800 at (0, 25) gives 900 by 420 placed at x = 190 and y =
    // 25 + 190 = 215.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void CompareWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
