/*
 * Implements SelectionList on top of QListWidget. The disabled rule is kept in two places: each
 * ItemList mutator checks isEnabled() itself, and selectionCommand turns every user gesture into
 * NoUpdate while disabled. Key presses and current-index changes made by the view never select, so
 * the current index serves as an active item apart from the selection. Freezing reverts any
 * selection or current-index change to the snapshot taken in set_frozen.
 */
#include "ui/selection_list.h"

#include <QEvent>
#include <QStyledItemDelegate>

namespace {

// Draws items without a focus outline, so the active item is not marked.
class NoFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // Clearing the focus state before normal painting hides which row is active.
        opt.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

}  // namespace

SelectionList::SelectionList(Mode mode, QWidget* parent) : QListWidget(parent), mode_(mode) {
    setSelectionMode(mode == Mode::Single ? QAbstractItemView::SingleSelection
                                          : QAbstractItemView::MultiSelection);
    setItemDelegate(new NoFocusDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    update_palette();
    // Both signals are watched because a change of current index alone emits only currentChanged.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { undo_change(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { undo_change(); });
}

void SelectionList::set_frozen(bool frozen) {
    frozen_ = frozen;
    if (frozen) {
        // The snapshot is taken only when freezing. Unfreezing leaves the old snapshot in place,
        // but undo_change ignores it while not frozen.
        frozen_selection_ = selected_indices();
        frozen_active_ = currentRow();
    }
}

void SelectionList::undo_change() {
    if (!frozen_ || undoing_) {
        return;
    }
    // The select and setCurrentIndex calls below emit the same signals again; undoing_ keeps them
    // from re-entering this method.
    undoing_ = true;
    QItemSelection kept;
    for (const int row : frozen_selection_) {
        const QModelIndex idx = model()->index(row, 0);
        kept.select(idx, idx);
    }
    selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(model()->index(frozen_active_, 0),
                                      QItemSelectionModel::NoUpdate);
    undoing_ = false;
}

void SelectionList::insert_item(const QString& text) {
    // A disabled list drops the text silently, so callers must insert before disabling.
    if (isEnabled()) {
        addItem(text);
    }
}

void SelectionList::delete_all() {
    if (isEnabled()) {
        clear();
    }
}

void SelectionList::select_index(int row) {
    if (!isEnabled() || row < 0 || row >= count()) {
        return;
    }
    const QModelIndex idx = model()->index(row, 0);
    const auto flags =
        mode_ == Mode::Single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
    selectionModel()->select(idx, flags);
}

void SelectionList::clear_selection_all() {
    if (isEnabled()) {
        selectionModel()->clearSelection();
    }
}

void SelectionList::activate(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    // Unlike the other mutators, this works on a disabled list. NoUpdate moves the active item
    // without touching the selection.
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

int SelectionList::active_index() const {
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? idx.row() : -1;
}

QList<int> SelectionList::selected_indices() const {
    QList<int> rows;
    // Rows come back in ascending order, whatever order they were selected in.
    for (int r = 0; r < count(); ++r) {
        if (selectionModel()->isSelected(model()->index(r, 0))) {
            rows.append(r);
        }
    }
    return rows;
}

QStringList SelectionList::item_texts() const {
    QStringList texts;
    for (int r = 0; r < count(); ++r) {
        texts.append(item(r)->text());
    }
    return texts;
}

QString SelectionList::item_text(int row) const {
    return (row >= 0 && row < count()) ? item(row)->text() : QString();
}

bool SelectionList::selection_shown() const {
    return isEnabled();
}

QItemSelectionModel::SelectionFlags SelectionList::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
    if (!isEnabled()) {
        return QItemSelectionModel::NoUpdate;
    }
    if (event == nullptr) {
        // Current-index changes made by the view itself select nothing.
        return QItemSelectionModel::NoUpdate;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
            // Arrow keys still move the current index but select nothing.
            return QItemSelectionModel::NoUpdate;
        case QEvent::MouseButtonPress:
            // A press below the last item gives an invalid index and leaves the selection alone.
            if (!index.isValid()) {
                return QItemSelectionModel::NoUpdate;
            }
            return mode_ == Mode::Single ? QItemSelectionModel::ClearAndSelect
                                         : QItemSelectionModel::Toggle;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Only the press acts, so a drag cannot select a range and a double click cannot
            // toggle an item twice.
            return QItemSelectionModel::NoUpdate;
        default:
            return QListWidget::selectionCommand(index, event);
    }
}

void SelectionList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        update_palette();
    }
    QListWidget::changeEvent(event);
}

void SelectionList::update_palette() {
    // A disabled list keeps its selection but does not show it.
    QPalette p = palette();
    // The disabled highlight colours are set to the disabled background and text colours, so the
    // kept selection looks unselected.
    p.setColor(QPalette::Disabled, QPalette::Highlight,
               p.color(QPalette::Disabled, QPalette::Base));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText,
               p.color(QPalette::Disabled, QPalette::Text));
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
}
