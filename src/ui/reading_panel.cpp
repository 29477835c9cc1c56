/*
 * Builds the Reading Settings panel: a title over a multi-selection region list shown through its
 * own viewport, with sizes that differ on macOS. Callers fill and query the list only through
 * region_list().
 */
#include "ui/reading_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

#include "ui/list_viewport.h"
#include "ui/look.h"
#include "ui/selection_list.h"

ReadingPanel::ReadingPanel(Platform platform, QWidget* parent) : QFrame(parent) {
    const bool mac = platform == Platform::MacOS;
    QGridLayout* layout = dress_panel(this, QStringLiteral("reading_panel"),
                                      QStringLiteral("Reading Settings panel"), mac ? 4 : 5);
    if (mac) {
        setFixedSize(302, 365);
    } else {
        setFixedSize(300, 351);
    }
    auto* title = new QLabel(QStringLiteral("Reading Settings"), this);
    title->setFont(title_font(platform));
    layout->addWidget(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    // Multi mode lets a click toggle each region on its own, so several regions can be picked for
    // one read.
    region_list_ = new SelectionList(SelectionList::Mode::Multi);
    region_list_->setAccessibleName(QStringLiteral("Reading Settings"));
    if (mac) {
        region_list_->setFont(small_font());
    }
    region_list_->setFixedWidth(chars_wide(region_list_, 43));
    // The viewport is 255 by 315 pixels, with a five-pixel margin on every side of the list.
    auto* view = new ListViewport(region_list_, QSize(250 + 5, 315), this);
    view->setAccessibleName(QStringLiteral("Reading Settings viewport"));
    view->verticalScrollBar()->setAccessibleName(QStringLiteral("Reading Settings scroll bar"));
    view->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(view, 1, 0, 8, 6, Qt::AlignLeft | Qt::AlignTop);
}

ItemList& ReadingPanel::region_list() {
    return *region_list_;
}

const ItemList& ReadingPanel::region_list() const {
    return *region_list_;
}
