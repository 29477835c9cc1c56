/*
 * Wires each Services seam to the real system: serial port discovery, file dialogs, the desktop
 * opener, the clock, an integer dialog and QSettings storage. port_access copies the three port
 * seams out of a Services value, so operations use exactly the functions the window was given.
 */
#include "ui/services.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QProcess>
#include <QSettings>

#include "device/port_discovery.h"
#include "ui/file_dialogs.h"

namespace {

bool open_with_default_app(Platform platform, const QString& path) {
    // Windows uses QDesktopServices, macOS runs open, and Linux or any other platform runs
    // xdg-open. A process counts as success only when it exits with 0, so one that cannot start
    // also gives false.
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
        return ask_for_file(parent, QFileDialog::AcceptOpen, type_name, suffix);
    };
    s.save_file_dialog = [](QWidget* parent, const QString& type_name, const QString& suffix) {
        return ask_for_file(parent, QFileDialog::AcceptSave, type_name, suffix);
    };
    // The platform is captured by value, so the opener does not depend on s after it is returned.
    const Platform platform = s.platform;
    s.open_with_default_app = [platform](const QString& path) {
        return open_with_default_app(platform, path);
    };
    s.open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.ask_number = [](QWidget* parent, const QString& title, const QString& label, int value,
                      int min, int max) -> std::optional<int> {
        bool ok = false;
        // The step is 1. ok stays false when the dialog is cancelled, which becomes an empty
        // optional.
        const int n = QInputDialog::getInt(parent, title, label, value, min, max, 1, &ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    };
    s.preference = [](const QString& key, const QVariant& fallback) {
        // A QSettings object is made for each read and each write under the same two names, so
        // both seams share one store.
        return QSettings(QStringLiteral("tessarel"), QStringLiteral("tessarel"))
            .value(key, fallback);
    };
    s.set_preference = [](const QString& key, const QVariant& value) {
        QSettings(QStringLiteral("tessarel"), QStringLiteral("tessarel")).setValue(key, value);
    };
    return s;
}

PortAccess port_access(const Services& services) {
    PortAccess access;
    access.platform = services.platform;
    access.device_path = services.device_path;
    access.open_port = services.open_port;
    return access;
}
