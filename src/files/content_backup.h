#pragma once

#include <QDateTime>
#include <QString>

// Where the earlier content of a content file was kept before a read
// replaced it.
struct Backup {
    bool kept = false;  // false: it could not be kept; `error` says why
    // "backups/{stem}-{yyyyMMdd-HHmmss}.txt", relative to the content file's
    // folder; "" when there was nothing to keep (an empty file).
    QString name;
    QString error;
};

// Copies the content file at `path`, byte for byte, into the folder
// "backups" beside it (made when missing, open to its owner only), named
// after the file's stem and `when`; a name already taken gets "-2", "-3", ...
// before ".txt". The copy holds network keys: it is readable and writable by
// its owner only from the moment it exists. Nothing is ever deleted.
Backup keep_earlier_content(const QString& path, const QDateTime& when);

// The backups folder for the content file at `path`.
QString backups_folder(const QString& path);
