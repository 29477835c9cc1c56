// The Linux part of discovery: the simulated coordinators, announced as links
// to their pseudo-terminals in a per-user folder.
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include "device/port_discovery.h"

namespace {

// A folder that only its owner, the current user, can change.
bool private_folder(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

QString default_announce_dir() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        return QFile::decodeName(runtime) + QStringLiteral("/tessarel/coordinators");
    }
    return QStringLiteral("/tmp/tessarel-%1/coordinators").arg(getuid());
}

QString trusted_announced_target(const QString& announce_dir, const QString& name) {
    if (announce_dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return QString();
    }
    // The folder and the one above it must be the user's own and closed to others.
    if (!private_folder(announce_dir) || !private_folder(QFileInfo(announce_dir).path())) {
        return QString();
    }
    const QFileInfo link(announce_dir + QLatin1Char('/') + name);
    if (!link.isSymLink()) {
        return QString();
    }
    const QString target = link.canonicalFilePath();
    if (!target.startsWith(QStringLiteral("/dev/pts/"))) {
        return QString();
    }
    struct stat st {};
    if (stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return QString();
    }
    return target;
}
