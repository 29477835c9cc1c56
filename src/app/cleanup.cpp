/*
 * Removes the extraction folders that earlier runs left beside this run's own, recognised by a
 * marker in their names. The four-argument form does the work, and the plain form supplies this
 * run's folder and the fixed marker; with the empty folder that running_extraction_folder returns,
 * nothing is removed.
 */
#include "app/cleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMarker = QStringLiteral("_TSRL");

}  // namespace

QString running_extraction_folder() {
    return QString();
}

void cleanup_extraction_folders(const QString& running_folder, const QString& marker) {
    // An empty marker would match every folder beside the running one.
    if (running_folder.isEmpty() || marker.isEmpty()) {
        return;
    }
    const QFileInfo running(running_folder);
    const QDir parent = running.absoluteDir();
    const QString running_path = running.absoluteFilePath();
    const QFileInfoList entries =
        parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Absolute paths are compared, so a relative running_folder still spares itself.
        if (!entry.fileName().contains(marker) || entry.absoluteFilePath() == running_path) {
            continue;
        }
        // Removing only the link leaves its target, which may lie outside the parent folder,
        // untouched.
        if (entry.isSymLink()) {
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        // A folder another copy still holds open may resist; what can go, goes.
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

void cleanup_extraction_folders() {
    cleanup_extraction_folders(running_extraction_folder(), kMarker);
}
