#include "ui/output_panel.h"

#include <QGridLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "ui/look.h"

OutputPanel::OutputPanel(Platform platform, QWidget* parent) : QFrame(parent) {
    const bool mac = platform == Platform::MacOS;
    QGridLayout* layout =
        dress_panel(this, QStringLiteral("output_panel"), QStringLiteral("Output panel"));

    start_ = new QPushButton(QStringLiteral("Start Process"), this);
    start_->setAccessibleName(QStringLiteral("Start Process"));
    start_->setFont(button_font(platform));
    start_->setFixedWidth(chars_wide(start_, mac ? 19 : 18));
    start_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, &OutputPanel::start_clicked);
    layout->addWidget(start_, 13, 0, Qt::AlignLeft);
    layout->setContentsMargins(6, 6, 6, 6);

    bar_ = new QProgressBar(this);
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setOrientation(Qt::Horizontal);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedWidth(mac ? 300 : 290);
    if (mac) {
        bar_->setFixedHeight(12);
    }
    layout->addWidget(bar_, 13, 1, Qt::AlignLeft);

    log_ = new QListWidget(this);
    log_->setAccessibleName(QStringLiteral("Output Log"));
    log_->setSelectionMode(QAbstractItemView::NoSelection);
    log_->setFocusPolicy(Qt::NoFocus);
    log_->setFrameShape(QFrame::NoFrame);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The log takes the panel's width up to its own, and a line wider than
    // that can be scrolled to; room for the scroll bar is kept below the six
    // lines so that they stay visible when it shows.
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    log_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (mac) {
        log_->setFont(small_font());
    }
    log_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    log_->setMaximumWidth(chars_wide(log_, mac ? 66 : 78));
    log_->setFixedHeight(lines_tall(log_, 6) + log_->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(log_, 14, 0, 5, 3);
    // Spare width goes to the right of the button and the bar.
    layout->setColumnStretch(2, 1);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
}

bool OutputPanel::start_enabled() const {
    return start_->isEnabled();
}

void OutputPanel::set_start_enabled(bool enabled) {
    start_->setEnabled(enabled);
}

void OutputPanel::set_progress(double value) {
    progress_ = value;
    const double shown = value < 0 ? 0 : (value > 100 ? 100 : value);
    bar_->setValue(static_cast<int>(shown * 10));
}

void OutputPanel::append_line(const QString& line) {
    append_line_no_scroll(line);
    log_->scrollToBottom();
}

void OutputPanel::append_line_no_scroll(const QString& line) {
    log_->addItem(line);
}

void OutputPanel::clear_log() {
    log_->clear();
}

int OutputPanel::line_count() const {
    return log_->count();
}

QString OutputPanel::line(int i) const {
    return (i >= 0 && i < log_->count()) ? log_->item(i)->text() : QString();
}
