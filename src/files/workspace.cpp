/*
 * Chooses the folder the tool works in and names the data files in it. default_workspace resolves
 * the three data files against the current directory through resource_path. choose_data_folder
 * keeps a working folder that already has a region file, or else fills a per-user folder by
 * copying each missing file from the first default folder that holds it. default_data_folders
 * builds that list of default folders.
 */
#include "files/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The region configuration file; its presence in the working folder alone decides that the working
// folder is used as it is.
const QString kRegionFile = QStringLiteral("config_nv_regions.txt");

// True when `path` is `folder` or lies inside it.
bool inside(const QString& path, const QString& folder) {
    // Both paths are made absolute and cleaned so "a/./b" equals "a/b"; the added "/" keeps
    // "/x/build2" from counting as inside "/x/build".
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    const QString f = QDir::cleanPath(QDir(folder).absolutePath());
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

}  // namespace

QString resource_path(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

Workspace default_workspace() {
    Workspace w;
    w.id_file = resource_path(kRegionFile);
    w.content_file = resource_path(QStringLiteral("read_content.txt"));
    w.descriptions_file = resource_path(QStringLiteral("NV_Descriptions.txt"));
    return w;
}

QStringList data_file_names() {
    return {kRegionFile, QStringLiteral("read_content.txt"), QStringLiteral("NV_Descriptions.txt"),
            QStringLiteral("corveth_logo.png")};
}

QString choose_data_folder(const QString& working_folder, const QString& user_folder,
                           const QStringList& default_folders) {
    const QDir working(working_folder);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // sends the tool back to the working folder.
    if (QFileInfo(working.filePath(kRegionFile)).isFile() || !QDir().mkpath(user_folder)) {
        return working.absolutePath();
    }
    const QDir user(user_folder);
    for (const QString& name : data_file_names()) {
        const QString target = user.filePath(name);
        // A dangling symlink does not exist by QFileInfo::exists but still occupies the name, so
        // it is left in place and no copy is made over it.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        for (const QString& folder : default_folders) {
            const QString source = QDir(folder).filePath(name);
            if (!QFileInfo(source).isFile()) {
                continue;
            }
            // QFile::copy never replaces a file that is there. The content
            // file will hold network keys: it is its owner's alone.
            if (QFile::copy(source, target)) {
                QFile::setPermissions(target,
                                      name == QLatin1String("read_content.txt")
                                          ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          : QFile::permissions(target) | QFileDevice::WriteOwner);
            }
            // The first folder that has the file ends the search even when the copy failed.
            break;
        }
    }
    return user.absolutePath();
}

QStringList default_data_folders(const QString& program_folder, const QString& build_folder,
                                 const QString& source_resources) {
    // Example: a program in /opt/t/bin yields /opt/t/share/tessarel.
    QStringList folders{QDir::cleanPath(program_folder + QStringLiteral("/../share/tessarel"))};
    if (!build_folder.isEmpty() && inside(program_folder, build_folder)) {
        folders.append(QDir::cleanPath(source_resources));
    }
    return folders;
}
