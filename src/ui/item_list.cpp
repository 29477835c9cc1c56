/*
 * Sorts the selected rows first, so the texts come back in list order, not selection order.
 */
#include "ui/item_list.h"

#include <algorithm>

QStringList selected_texts(const ItemList& list) {
    QList<int> rows = list.selected_indices();
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows) {
        texts.append(list.item_text(row));
    }
    return texts;
}
