#pragma once

#include <QList>
#include <QListWidget>
#include <QStringList>

// A list with the behaviour the window relies on:
// - while disabled it ignores insertions, deletions and selection changes,
//   from the user and from the program alike, and keeps its selection without
//   showing it; items, selection and active item stay readable;
// - it has an active item besides its selection: a click selects the item and
//   makes it active, keyboard navigation moves only the active item, the
//   program can activate any item; the active item is not marked on screen;
// - a single-selection list holds at most one selected item; in a
//   multi-selection list a click toggles the item.
// Change it only through the methods below, never through QListWidget's own
// item and selection calls, which know nothing of the disabled rule.
class SelectionList : public QListWidget {
    Q_OBJECT
public:
    enum class Mode { Single, Multi };

    explicit SelectionList(Mode mode, QWidget* parent = nullptr);

    void insert_item(const QString& text);
    void delete_all();
    void select_index(int row);
    void clear_selection_all();
    // Makes `row` the active item; allowed also while disabled.
    void activate(int row);

    int active_index() const;
    QList<int> selected_indices() const;
    QStringList item_texts() const;
    QString item_text(int row) const;
    int item_count() const { return count(); }

    // Whether the selection is drawn (it is hidden while disabled).
    bool selection_shown() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void changeEvent(QEvent* event) override;

private:
    void update_palette();

    Mode mode_;
};
