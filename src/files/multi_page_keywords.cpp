#include "files/multi_page_keywords.h"

#include "files/text_lines.h"

void MultiPageKeywords::add(const QString& name) {
    const QString key = strip_clone_mark(name);
    // A blank keyword would be found in every name.
    if (key.trimmed().isEmpty() || listed_.contains(key)) {
        return;
    }
    listed_.insert(key);
    names_.append(key);
}

bool MultiPageKeywords::matches(const QString& name) const {
    for (const QString& key : names_) {
        if (name.contains(key)) {
            return true;
        }
    }
    return false;
}
