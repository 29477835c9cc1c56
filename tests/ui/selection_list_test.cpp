/*
 * Drives SelectionList with real mouse clicks and key presses on a shown widget and checks two
 * things it keeps apart: which rows are selected and which single row is active. Each test builds
 * a ShownList holding rows "one", "two" and "three", then reads selected_indices and active_index.
 * The tests cover click selection in Single and Multi modes, arrow keys moving only the active
 * row, activate and select_index called from code, a disabled list refusing every change, and two
 * lists not sharing a selection.
 */
#include <gtest/gtest.h>
#include <QTest>

#include "qt_print.h"
#include "ui/selection_list.h"

namespace {

// Owns a visible three-row list, so every row has an on-screen rectangle that click can aim at.
struct ShownList {
    explicit ShownList(SelectionList::Mode mode) : list(mode) {
        for (const char* t : {"one", "two", "three"}) {
            list.insert_item(t);
        }
        list.resize(200, 200);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The list is resized and shown first so visualItemRect gives real viewport positions for
        // the clicks.
        list.show();
    }
    void click(int row) {
        // The click goes to the viewport, where the rows are drawn, at the centre of the row's
        // rectangle.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row)).center());
    }
    SelectionList list;
};

}  // namespace

TEST(SelectionList, SingleSelectionClickSelectsOneAndMakesItActive) {
    ShownList s(SelectionList::Mode::Single);
    s.click(0);
    s.click(2);
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{2}));
    EXPECT_EQ(s.list.active_index(), 2);
    s.click(2);  // clicking the selected item keeps it selected
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{2}));
}

TEST(SelectionList, MultiSelectionClickToggles) {
    ShownList s(SelectionList::Mode::Multi);
    s.click(0);
    s.click(2);
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{0, 2}));
    s.click(0);
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{2}));
    // In Multi mode the clicked row becomes active even when the click deselects it, so row 0 is
    // active here but not selected.
    EXPECT_EQ(s.list.active_index(), 0);
}

TEST(SelectionList, KeyboardMovesTheActiveItemWithoutSelecting) {
    for (auto mode : {SelectionList::Mode::Single, SelectionList::Mode::Multi}) {
        ShownList s(mode);
        s.click(0);
        s.list.setFocus();
        // Two Down presses from active row 0 reach row 2, while the selection stays {0} in both
        // modes.
        QTest::keyClick(&s.list, Qt::Key_Down);
        QTest::keyClick(&s.list, Qt::Key_Down);
        EXPECT_EQ(s.list.active_index(), 2);
        EXPECT_EQ(s.list.selected_indices(), (QList<int>{0}));
    }
}

TEST(SelectionList, ProgramCanActivateAndSelectIndependently) {
    ShownList s(SelectionList::Mode::Single);
    // activate moves only the active row, and select_index in Single mode replaces the earlier
    // selection: selecting 0 and then 2 leaves {2}, with row 1 still active.
    s.list.activate(1);
    EXPECT_EQ(s.list.active_index(), 1);
    EXPECT_TRUE(s.list.selected_indices().isEmpty());
    s.list.select_index(0);
    s.list.select_index(2);
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{2}));
    EXPECT_EQ(s.list.active_index(), 1);
}

TEST(SelectionList, ADisabledListIgnoresChangesAndHidesItsSelection) {
    ShownList s(SelectionList::Mode::Multi);
    s.click(1);
    s.list.setEnabled(false);

    // While the list is disabled, each of these calls and the click below leaves the rows and the
    // selection {1} unchanged.
    s.list.insert_item("four");
    s.list.select_index(0);
    s.list.clear_selection_all();
    s.list.delete_all();
    s.click(2);
    EXPECT_EQ(s.list.item_texts(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{1}));
    EXPECT_FALSE(s.list.selection_shown());
    // The selection is drawn in the list's background colour while disabled.
    const QPalette p = s.list.palette();
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Highlight),
              p.color(QPalette::Disabled, QPalette::Base));

    // The active item can still be read and set.
    s.list.activate(2);
    EXPECT_EQ(s.list.active_index(), 2);

    // Enabling the list again shows the same kept selection.
    s.list.setEnabled(true);
    EXPECT_TRUE(s.list.selection_shown());
    EXPECT_EQ(s.list.selected_indices(), (QList<int>{1}));
}

TEST(SelectionList, SelectionsOfTwoListsAreIndependent) {
    ShownList a(SelectionList::Mode::Single);
    ShownList b(SelectionList::Mode::Single);
    a.click(0);
    b.click(1);
    EXPECT_EQ(a.list.selected_indices(), (QList<int>{0}));
    EXPECT_EQ(b.list.selected_indices(), (QList<int>{1}));
}
