#pragma once

#include <QList>
#include <QListWidget>
#include <QStringList>

#include "ui/item_list.h"

// A list with the behaviour the window relies on:
// - while disabled it ignores insertions, deletions and selection changes,
//   from the user and from the program alike, and keeps its selection without
//   showing it; items, selection and active item stay readable;
// - it has an active item besides its selection: a click selects the item and
//   makes it active, keyboard navigation moves only the active item, the
//   program can activate any item; the active item is not marked on screen;
// - a single-selection list holds at most one selected item; in a
//   multi-selection list a click toggles the item.
// Change it only through the ItemList methods, never through QListWidget's
// own item and selection calls, which know nothing of the disabled rule.
class SelectionList : public QListWidget, public ItemList {
    Q_OBJECT
public:
    enum class Mode { Single, Multi };

    explicit SelectionList(Mode mode, QWidget* parent = nullptr);

    void set_enabled(bool enabled) override { setEnabled(enabled); }
    bool is_enabled() const override { return isEnabled(); }
    void insert_item(const QString& text) override;
    void delete_all() override;
    void select_index(int row) override;
    void clear_selection_all() override;
    void activate(int row) override;

    int active_index() const override;
    QList<int> selected_indices() const override;
    QStringList item_texts() const override;
    QString item_text(int row) const override;
    int item_count() const override { return count(); }
    bool selection_shown() const override;

    // While frozen the list keeps its selection and active item whatever
    // asks to change them, the accessibility interface included: a change
    // is undone as soon as it is made.
    void set_frozen(bool frozen);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void changeEvent(QEvent* event) override;

private:
    void update_palette();
    void undo_change();

    Mode mode_;
    bool frozen_ = false;
    bool undoing_ = false;
    QList<int> frozen_selection_;
    int frozen_active_ = -1;
};
