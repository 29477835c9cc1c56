#include "files/content_replacement.h"

#include <QFileInfo>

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
    if (!file_.commit()) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}
