// The Windows part of file_owner.h, which gives nothing back: Windows keeps
// no owner and group ids to restore. The new file is made in the old one's
// folder and takes the access rules that the folder passes on to its files,
// as the old file had unless it was given rules of its own; a file in a
// user's folder replaced by an administrator thus stays open to that user.
#include "files/file_owner.h"

FileOwner owner_of(const QString&) {
    return {};
}

void give_back(const QString&, const FileOwner&) {}
