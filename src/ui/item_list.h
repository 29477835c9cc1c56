#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One of the window's lists (a port list, the region list) as the code that
// sets it up and reads it sees it: ordered text items, a selection, and an
// active item apart from the selection.
//
// While a list is disabled it ignores insertions, deletions and selection
// changes and keeps its selection without showing it; its items, selection
// and active item can still be read, and an item can still be made active.
class ItemList {
public:
    virtual void set_enabled(bool enabled) = 0;
    virtual bool is_enabled() const = 0;

    virtual void insert_item(const QString& text) = 0;
    virtual void delete_all() = 0;
    virtual void select_index(int row) = 0;
    virtual void clear_selection_all() = 0;
    // Makes `row` the active item; allowed also while disabled.
    virtual void activate(int row) = 0;

    // The active item's row, or -1 when there is none.
    virtual int active_index() const = 0;
    virtual QList<int> selected_indices() const = 0;
    virtual QStringList item_texts() const = 0;
    // The text of item `row`, or "" when there is no such item.
    virtual QString item_text(int row) const = 0;
    virtual int item_count() const = 0;
    // Whether the selection is drawn (it is hidden while disabled).
    virtual bool selection_shown() const = 0;

protected:
    ~ItemList() = default;
};

// The texts of the selected items of `list`, in list order whatever the
// order they were selected in.
QStringList selected_texts(const ItemList& list);
