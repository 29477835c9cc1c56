#include "files/content_replacement.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#ifdef Q_OS_UNIX
    struct stat before {};
    const bool known = ::stat(QFile::encodeName(file_.fileName()).constData(), &before) == 0;
#endif
    if (!file_.commit()) {
        error_ = file_.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The new file is the process's own; one run by root gives the file back
    // to whom it belonged, so its owner can still read and write it.
    if (known && ::geteuid() == 0 && (before.st_uid != 0 || before.st_gid != 0)) {
        [[maybe_unused]] const int ignored =
            ::chown(QFile::encodeName(file_.fileName()).constData(), before.st_uid, before.st_gid);
    }
#endif
    return true;
}
