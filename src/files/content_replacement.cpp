/*
 * Wraps a QSaveFile so that new content replaces an existing file only on commit, and then gives
 * the file its earlier owner back.
 */
#include "files/content_replacement.h"

#include <QFileInfo>

#include "files/file_owner.h"

bool ContentReplacement::open() {
    if (!QFileInfo::exists(file_.fileName())) {
        error_ = QStringLiteral("No such file");
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly)) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool ContentReplacement::commit() {
    if (!file_.isOpen()) {
        return false;
    }
    // The owner is read before the commit, because the commit puts a different file in the path's
    // place.
    const FileOwner before = owner_of(file_.fileName());
    if (!file_.commit()) {
        error_ = file_.errorString();
        return false;
    }
    give_back(file_.fileName(), before);
    return true;
}
