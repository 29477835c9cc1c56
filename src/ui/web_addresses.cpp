/*
 * Gathers the Help menu's addresses: two local pages found through an ordered folder search, and
 * fixed web pages for the rest.
 */
#include "ui/web_addresses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "files/workspace.h"

QStringList doc_folders() {
    // cleanPath folds away the "..", so the second folder is the share folder beside the program's
    // own folder rather than a path running through it.
    return {resource_path(QStringLiteral("docs")),
            QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../share/tessarel/doc"))};
}

QUrl local_doc(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            return QUrl::fromLocalFile(path);
        }
    }
    // When no folder holds the page, the URL still points to where the first folder would keep it;
    // an empty folder list gives an empty URL.
    return folders.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(folders.first()).filePath(name));
}

WebAddresses web_addresses() {
    WebAddresses w;
    w.user_guide = local_doc(QStringLiteral("user_guide.html"));
    w.frame_reference = local_doc(QStringLiteral("frames.html"));
    w.zigbee_overview = QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Zigbee"));
    w.zigbee_page = QUrl(QStringLiteral("https://csa-iot.org/all-solutions/zigbee/"));
    w.qt_install = QUrl(QStringLiteral("https://doc.qt.io/qt-6/get-and-install-qt.html"));
    w.serial_port_api = QUrl(QStringLiteral("https://doc.qt.io/qt-6/qtserialport-index.html"));
    w.sdk_information = QUrl(QStringLiteral("https://csa-iot.org/all-solutions/zigbee/"));
    return w;
}
