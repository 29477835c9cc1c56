/*
 * Builds the Writing Settings panel and reads and sets its controls: a switch, a marker label
 * beside it, and a scrolling column of labelled value entries. The entries have no list of their
 * own. Every reader walks the children of the entries widget and pairs each entry with the label
 * made just before it, so value_entries, set_value_text and set_value_entries_enabled rely on each
 * label being added before its entry. The marker keeps the file it names only as its tooltip,
 * which marker_file reads back.
 */
#include "ui/writing_panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "ui/look.h"

namespace {

// The value viewport's size without its scroll bar, and the space left and
// right of each entry inside it.
constexpr int kValueViewWidth = 318;
constexpr int kValueViewHeight = 430;
constexpr int kEntrySpace = 5;

// Every label and entry of the value entries, in panel order.
template <class Visit>
void for_each_entry(const QWidget* entries, Visit visit) {
    // A label waits here until the next entry takes it, and an entry with no label since the
    // previous one gets null. The grid layout is also a child of the widget, but it is neither
    // type and is skipped.
    QLabel* pending = nullptr;
    for (QObject* child : entries->children()) {
        if (auto* label = qobject_cast<QLabel*>(child)) {
            pending = label;
        } else if (auto* entry = qobject_cast<QLineEdit*>(child)) {
            visit(pending, entry);
            pending = nullptr;
        }
    }
}

}  // namespace

WritingPanel::WritingPanel(Platform platform, const QStringList& value_names, QWidget* parent)
    : QFrame(parent) {
    QGridLayout* layout = dress_panel(this, QStringLiteral("writing_panel"),
                                      QStringLiteral("Writing Settings panel"));
    // The size is fixed first, because the marker's width below is worked out from width().
    setFixedSize(365, 510);

    auto* title = new QLabel(QStringLiteral("Writing Settings"), this);
    title->setFont(title_font(platform));
    layout->addWidget(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    switch_ = new QCheckBox(QStringLiteral("Write From a File"), this);
    switch_->setAccessibleName(QStringLiteral("Write From a File"));
    switch_->setFont(button_font(platform));
    switch_->setStyleSheet(QStringLiteral("QCheckBox { background: white; margin: 5px; }"));
    // Forwarding clicked rather than toggled means only the user's clicks emit switch_clicked; the
    // setChecked in set_write_from_file does not.
    connect(switch_, &QCheckBox::clicked, this, &WritingPanel::switch_clicked);
    layout->addWidget(switch_, 1, 0, Qt::AlignLeft);

    marker_ = new QLabel(QStringLiteral("Uploaded"), this);
    marker_->setAccessibleName(QStringLiteral("Uploaded"));
    marker_->setTextFormat(Qt::PlainText);
    marker_->setStyleSheet(QStringLiteral("QLabel { color: green; margin: 5px; }"));
    if (platform == Platform::MacOS) {
        marker_->setFont(small_font());
    }
    QSizePolicy keep = marker_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    marker_->setSizePolicy(keep);
    // The marker takes the rest of the switch's row, whatever file it names.
    const QMargins margins = layout->contentsMargins();
    marker_->setFixedWidth(width() - margins.left() - margins.right() -
                           switch_->sizeHint().width());
    layout->addWidget(marker_, 1, 1, Qt::AlignLeft);

    entries_ = new QWidget;
    entries_->setObjectName(QStringLiteral("value_entries"));
    entries_->setAccessibleName(QStringLiteral("Values to write"));
    entries_->setAutoFillBackground(true);
    QPalette pal = entries_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    entries_->setPalette(pal);
    auto* entries_layout = new QGridLayout(entries_);
    entries_layout->setContentsMargins(0, 0, 0, 0);
    entries_layout->setSpacing(0);
    // Labels and entries stand in column 4; the empty column 3 is the space
    // left of the entries, the stretching column 5 takes what is left over.
    entries_layout->setColumnMinimumWidth(3, kEntrySpace);

    auto* view = new QScrollArea(this);
    view->setAccessibleName(QStringLiteral("Writing Settings viewport"));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dress_scroll_bar(view->verticalScrollBar());
    view->verticalScrollBar()->setAccessibleName(QStringLiteral("Writing Settings scroll bar"));
    // The scroll bar's width is added on top, so the viewport beside it keeps its 318 pixels.
    view->setFixedSize(kValueViewWidth + view->verticalScrollBar()->sizeHint().width(),
                       kValueViewHeight);
    layout->addWidget(view, 2, 0, 12, 3, Qt::AlignLeft | Qt::AlignTop);
    // The stretching row below the viewport's twelve rows keeps the panel's rows packed at the
    // top.
    layout->setRowStretch(14, 1);

    // Start-up state: the switch is off and disabled, and the marker is hidden and disabled. The
    // entries are disabled only at the end, once they exist.
    set_write_from_file(false);
    switch_->setEnabled(false);
    marker_->setVisible(false);
    marker_->setEnabled(false);

    for (const QString& name : value_names) {
        add_value_entry(platform, name);
    }
    // The extra row after the last entry takes the leftover height, so the entries stay at the top
    // of the viewport.
    entries_layout->setRowStretch(entries_layout->rowCount(), 1);
    entries_layout->setColumnStretch(5, 1);
    view->setWidget(entries_);
    // Resizable, so the entries widget fills the viewport's width and the stretch of column 5 has
    // room to take.
    view->setWidgetResizable(true);
    set_value_entries_enabled(false);
}

// The k-th entry: its label in row 2k, the entry below it, both in column 4.
void WritingPanel::add_value_entry(Platform platform, const QString& name) {
    auto* layout = static_cast<QGridLayout*>(entries_->layout());
    // Each entry adds two layout items, so half the count is its number. After three entries there
    // are six items, and the fourth gets rows 6 and 7.
    const int k = layout->count() / 2;
    auto* label = new QLabel(name, entries_);
    // A region's name is shown as it is written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(entry_label_font(platform));
    label->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label, 2 * k, 4, Qt::AlignLeft);

    auto* entry = new QLineEdit(entries_);
    entry->setAccessibleName(name);
    entry->setFrame(false);
    entry->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid grey; background: white; }"));
    // As wide as its characters, but never wider than the viewport leaves
    // room for with the space on both sides, so its right border shows.
    entry->setFixedWidth(std::min(chars_wide(entry, platform == Platform::MacOS ? 33 : 50),
                                  kValueViewWidth - 2 * kEntrySpace));
    entry->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry, 2 * k + 1, 4, Qt::AlignLeft);
}

bool WritingPanel::write_from_file() const {
    return switch_->isChecked();
}

void WritingPanel::set_write_from_file(bool on) {
    switch_->setChecked(on);
}

bool WritingPanel::switch_enabled() const {
    return switch_->isEnabled();
}

void WritingPanel::set_switch_enabled(bool enabled) {
    switch_->setEnabled(enabled);
}

bool WritingPanel::marker_shown() const {
    // isHidden rather than isVisible, so the marker's own state is reported even while the panel
    // itself is not shown.
    return !marker_->isHidden();
}

void WritingPanel::set_marker_shown(bool shown) {
    marker_->setVisible(shown);
}

void WritingPanel::set_marker_enabled(bool enabled) {
    marker_->setEnabled(enabled);
}

void WritingPanel::set_marker_file(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString lead = QStringLiteral("Uploaded: ");
    const QMargins m = marker_->contentsMargins();
    // The label's own margin (5 pixels a side) and its frame leave this much
    // for the text.
    const int room = marker_->width() - m.left() - m.right() - 2 * marker_->margin() - 10;
    const QFontMetrics metrics(marker_->font());
    // The name is elided into the room left after the lead's width, so the lead itself is never
    // cut.
    marker_->setText(
        lead + metrics.elidedText(name, Qt::ElideMiddle, room - metrics.horizontalAdvance(lead)));
    // The tooltip holds the absolute path with native separators, and marker_file returns that
    // rather than the path given. Before any call it is empty.
    marker_->setToolTip(full);
    marker_->setAccessibleDescription(full);
}

QString WritingPanel::marker_file() const {
    return marker_->toolTip();
}

std::vector<ValueEntry> WritingPanel::value_entries() const {
    std::vector<ValueEntry> out;
    for_each_entry(entries_, [&out](const QLabel* label, const QLineEdit* entry) {
        // An entry with no label before it gives an empty label.
        out.push_back({label != nullptr ? label->text() : QString(), entry->text()});
    });
    return out;
}

void WritingPanel::set_value_text(int index, const QString& text) {
    int k = 0;
    for_each_entry(entries_, [&](QLabel*, QLineEdit* entry) {
        // Every entry is counted and only the one at the matching position is set; a negative or
        // too large index matches none.
        if (k++ == index) {
            entry->setText(text);
        }
    });
}

void WritingPanel::set_value_entries_enabled(bool enabled) {
    for_each_entry(entries_, [enabled](QLabel* label, QLineEdit* entry) {
        if (label != nullptr) {
            label->setEnabled(enabled);
        }
        entry->setEnabled(enabled);
    });
}
