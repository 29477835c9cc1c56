// The Linux and macOS part of file_owner.h: the owner and group ids of the
// file, given back with chown.
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include "files/file_owner.h"

FileOwner owner_of(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {true, info.st_uid, info.st_gid};
}

void give_back(const QString& path, const FileOwner& owner) {
    // The new file is the process's own; one run by root gives the file back
    // to whom it belonged, so its owner can still read and write it.
    if (owner.known && ::geteuid() == 0 && (owner.user != 0 || owner.group != 0)) {
        [[maybe_unused]] const int ignored =
            ::chown(QFile::encodeName(path).constData(), owner.user, owner.group);
    }
}
