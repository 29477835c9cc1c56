/*
 * Keeps keywords in first-seen order in names_, with listed_ as a set that catches duplicates;
 * matches scans names_ in that order.
 */
#include "files/multi_page_keywords.h"

#include "files/text_lines.h"

void MultiPageKeywords::add(const QString& name) {
    const QString key = strip_clone_mark(name);
    // A blank keyword would be found in every name.
    if (QStringView(key).trimmed().isEmpty()) {
        return;
    }
    // Only a growing set size marks a new key, so names_ gets each key once.
    const qsizetype listed = listed_.size();
    listed_.insert(key);
    if (listed_.size() != listed) {
        names_.append(key);
    }
}

bool MultiPageKeywords::matches(const QString& name) const {
    for (const QString& key : names_) {
        if (name.contains(key)) {
            return true;
        }
    }
    return false;
}
