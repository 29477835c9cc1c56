#pragma once

#include <QList>
#include <QMetaObject>
#include <QScrollArea>
#include <QSize>

class SelectionList;

// A fixed-size viewport with a vertical scroll bar that shows one of the
// window's lists from its top-left corner. The view never moves sideways, not
// even to show a list that takes the focus: a list wider than the viewport
// shows its left part. The list is made as tall
// as its items (at least as tall as the viewport), so neither the scroll bar
// nor the mouse wheel scrolls past its last item into empty space. Emptying
// the list returns the view to its top.
class ListViewport : public QScrollArea {
    Q_OBJECT
public:
    // Shows `list`, whose width must already be set; `size` is the viewport's
    // size without the scroll bar.
    ListViewport(SelectionList* list, QSize size, QWidget* parent = nullptr);
    ~ListViewport() override;

    void scroll_to_top();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit_list_height();

    SelectionList* list_ = nullptr;
    // The list's model reports while the list is deleted with this viewport,
    // after this object is gone: these connections end first.
    QList<QMetaObject::Connection> model_connections_;
};
