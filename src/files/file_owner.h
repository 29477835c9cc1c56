#pragma once

#include <QString>

// The owner of a file that is about to be replaced by a new one
// (content_replacement), so that the new file can be given back to it. One
// part per platform: posix_file_owner.cpp on Linux and macOS,
// windows_file_owner.cpp on Windows.
struct FileOwner {
    bool known = false;  // false when the file could not be looked at
    unsigned user = 0;
    unsigned group = 0;
};

// Who owns the file at `path` now.
FileOwner owner_of(const QString& path);

// Gives the file at `path`, newly made by this process, back to `owner`
// when this process runs as root and the file was another's; otherwise, and
// when that fails, the file stays as it is.
void give_back(const QString& path, const FileOwner& owner);
