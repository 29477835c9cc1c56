#pragma once

#include <QFrame>

#include "core/platform.h"

class ItemList;
class SelectionList;

// The Reading Settings panel: the region list, from which the user picks the
// regions to read.
class ReadingPanel : public QFrame {
    Q_OBJECT
public:
    explicit ReadingPanel(Platform platform, QWidget* parent = nullptr);

    ItemList& region_list();
    const ItemList& region_list() const;

private:
    SelectionList* region_list_ = nullptr;
};
