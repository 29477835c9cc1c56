#include "ui/reading_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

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

    region_list_ = new SelectionList(SelectionList::Mode::Multi);
    region_list_->setAccessibleName(QStringLiteral("Reading Settings"));
    if (mac) {
        region_list_->setFont(small_font());
    }
    region_list_->setFixedSize(chars_wide(region_list_, 43), lines_tall(region_list_, 100));
    auto* view = new QScrollArea(this);
    view->setAccessibleName(QStringLiteral("Reading Settings viewport"));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setWidget(region_list_);
    view->setFixedSize(250 + 5 + view->verticalScrollBar()->sizeHint().width(), 315);
    view->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(view, 1, 0, 8, 6, Qt::AlignLeft | Qt::AlignTop);
}

ItemList& ReadingPanel::region_list() {
    return *region_list_;
}

const ItemList& ReadingPanel::region_list() const {
    return *region_list_;
}
