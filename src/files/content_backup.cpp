/*
 * Keeps a byte-for-byte copy of a content file in a "backups" folder beside it. The whole file is
 * read first, so an unreadable file fails before any folder is made. An empty file counts as kept,
 * with no name and no copy. Each copy is named after the file's stem and the given time.
 */
#include "files/content_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/text_lines.h"

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

QString backups_folder(const QString& path) {
    return QFileInfo(path).absoluteDir().filePath(QStringLiteral("backups"));
}

Backup keep_earlier_content(const QString& path, const QDateTime& when) {
    Backup b;
    QFile earlier(path);
    if (!earlier.open(QIODevice::ReadOnly)) {
        b.error = reason_naming_file(earlier.errorString(), path);
        return b;
    }
    const QByteArray bytes = earlier.readAll();
    earlier.close();
    if (bytes.isEmpty()) {
        b.kept = true;
        return b;
    }
    const QString folder = backups_folder(path);
    QDir dir(QFileInfo(path).absolutePath());
    // The folder is made only when it is missing, with owner-only rights; a folder that already
    // exists keeps whatever rights it has.
    if (!QFileInfo(folder).isDir() && !dir.mkdir(QStringLiteral("backups"), kOwnerFolder)) {
        b.error = QStringLiteral("the folder %1 could not be made").arg(folder);
        return b;
    }
    const QString stem = QFileInfo(path).completeBaseName() + QLatin1Char('-') +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // When n is 1 no suffix is added, so a second copy within the same second becomes "-2", and so
    // on up to "-999".
    for (int n = 1; n < 1000; ++n) {
        const QString file_name =
            stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt");
        QFile copy(QDir(folder).filePath(file_name));
        if (copy.exists()) {
            continue;
        }
        // NewOnly makes the open fail if the name was created after the exists() check; that case
        // moves on to the next number instead of failing.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (copy.exists()) {
                continue;  // taken in the meantime
            }
            b.error = reason_naming_file(copy.errorString(), copy.fileName());
            return b;
        }
        // Closed to others before a byte is written.
        if (!copy.setPermissions(kOwnerOnly) || copy.write(bytes) != bytes.size() ||
            !copy.flush()) {
            // A failed permission change, short write or flush removes the partial copy, so no
            // incomplete backup is left under that name.
            b.error = reason_naming_file(copy.errorString(), copy.fileName());
            copy.close();
            copy.remove();
            return b;
        }
        copy.close();
        b.kept = true;
        b.name = QStringLiteral("backups/") + file_name;
        return b;
    }
    b.error = QStringLiteral("no free name for %1 in %2").arg(stem, folder);
    return b;
}
