/*
 * Wraps a SelectionList in a scroll area that scrolls only vertically. It keeps the list's height
 * matched to its rows through the model's signals and through resizes, and drops those connections
 * on destruction.
 */
#include "ui/list_viewport.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <algorithm>

#include "ui/look.h"
#include "ui/selection_list.h"

ListViewport::ListViewport(SelectionList* list, QSize size, QWidget* parent)
    : QScrollArea(parent), list_(list) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dress_scroll_bar(verticalScrollBar());
    setWidget(list);
    // The vertical bar is always on, so its width is added to keep the list's visible width at
    // size.width().
    setFixedSize(size.width() + verticalScrollBar()->sizeHint().width(), size.height());

    // No sideways range at all, so no key, wheel or focus change can use one.
    QScrollBar* sideways = horizontalScrollBar();
    // Whenever anything gives the sideways bar a range, it is put back to 0..0.
    connect(sideways, &QScrollBar::rangeChanged, sideways, [sideways](int, int max) {
        if (max != 0) {
            sideways->setRange(0, 0);
        }
    });
    sideways->setRange(0, 0);

    QAbstractItemModel* items = list->model();
    model_connections_ = {
        connect(items, &QAbstractItemModel::rowsInserted, this, &ListViewport::fit_list_height),
        connect(items, &QAbstractItemModel::rowsRemoved, this, &ListViewport::fit_list_height),
        connect(items, &QAbstractItemModel::modelReset, this,
                [this] {
                    fit_list_height();
                    scroll_to_top();
                }),
    };
    fit_list_height();
}

ListViewport::~ListViewport() {
    for (const QMetaObject::Connection& c : model_connections_) {
        disconnect(c);
    }
}

void ListViewport::scroll_to_top() {
    verticalScrollBar()->setValue(0);
}

void ListViewport::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fit_list_height();
}

void ListViewport::fit_list_height() {
    const int rows = list_->count();
    // Row 0's height stands for every row. Example: 7 rows of 18 pixels in a 100-pixel viewport
    // give 126, while 3 rows give the viewport's 100.
    const int items_height = rows > 0 ? rows * list_->sizeHintForRow(0) : 0;
    list_->setFixedHeight(std::max(viewport()->height(), items_height));
}
