#include "ui/services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

#include "device/port_discovery.h"

namespace {

QString filter_for(const QString& type_name, const QString& suffix) {
    if (suffix.isEmpty()) {
        return QString();
    }
    return QStringLiteral("%1 (*.%2)").arg(type_name, suffix);
}

QString with_default_suffix(QString path, const QString& suffix) {
    if (!path.isEmpty() && !suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
    }
    return path;
}

bool open_with_default_app(Platform platform, const QString& path) {
    switch (platform) {
        case Platform::Windows:
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        case Platform::MacOS:
            return QProcess::execute(QStringLiteral("open"), {path}) == 0;
        case Platform::Linux:
        case Platform::Other:
            break;
    }
    return QProcess::execute(QStringLiteral("xdg-open"), {path}) == 0;
}

}  // namespace

Services system_services() {
    Services s;
    s.platform = host_platform();
    s.scan_ports = [] { return serial_ports(); };
    s.device_path = [](const QString& name) { return device_path_for(name); };
    s.open_port = open_serial_link;
    s.open_file_dialog = [](QWidget* parent, const QString& type_name, const QString& suffix) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            filter_for(type_name, suffix));
    };
    s.save_file_dialog = [](QWidget* parent, const QString& type_name, const QString& suffix) {
        return with_default_suffix(QFileDialog::getSaveFileName(parent, QString(), QString(),
                                                                filter_for(type_name, suffix)),
                                   suffix);
    };
    const Platform platform = s.platform;
    s.open_with_default_app = [platform](const QString& path) {
        return open_with_default_app(platform, path);
    };
    s.open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s.now = [] { return QDateTime::currentDateTime(); };
    return s;
}
