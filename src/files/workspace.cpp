#include "files/workspace.h"

#include <QDir>

QString resource_path(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

Workspace default_workspace() {
    Workspace w;
    w.id_file = resource_path(QStringLiteral("config_nv_regions.txt"));
    w.content_file = resource_path(QStringLiteral("read_content.txt"));
    w.descriptions_file = resource_path(QStringLiteral("NV_Descriptions.txt"));
    return w;
}
