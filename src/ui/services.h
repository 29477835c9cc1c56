#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/platform.h"
#include "device/serial_link.h"
#include "operations/port_access.h"

class QWidget;

// What the window needs from the machine around it. Each piece is a seam that
// tests replace with a script; system_services() gives the real ones.
struct Services {
    Platform platform = host_platform();

    // The coordinators found now, as port display names. May throw
    // UnsupportedPlatform.
    std::function<QStringList()> scan_ports;
    // Display name of a port to the device path an operation opens.
    std::function<QString(const QString&)> device_path;
    // Opens a port with the settings of one use; throws PortError.
    std::function<std::unique_ptr<SerialLink>(const QString&, const PortSettings&)> open_port;

    // File dialogs: the chosen path, or "" when cancelled. `type_name` and
    // `suffix` name the one file type offered ("Text Document", "txt"), and a
    // name typed without an extension gets ".suffix"; an empty suffix offers
    // every file.
    std::function<QString(QWidget* parent, const QString& type_name, const QString& suffix)>
        open_file_dialog;
    std::function<QString(QWidget* parent, const QString& type_name, const QString& suffix)>
        save_file_dialog;

    // Opens a file in the system's default application; false when it could not.
    std::function<bool(const QString& path)> open_with_default_app;
    // Opens a web address in the browser.
    std::function<bool(const QUrl& url)> open_url;

    // The local clock.
    std::function<QDateTime()> now;

    // Asks for a whole number from `min` to `max`, offering `value`: the
    // number, or nothing when the user cancelled.
    std::function<std::optional<int>(QWidget* parent, const QString& title, const QString& label,
                                     int value, int min, int max)>
        ask_number;

    // The user's choices beyond the settings files, kept between starts.
    // Unset, every choice has its default and nothing is kept.
    std::function<QVariant(const QString& key, const QVariant& fallback)> preference;
    std::function<void(const QString& key, const QVariant& value)> set_preference;
};

Services system_services();

// How operations reach the ports the window's lists name.
PortAccess port_access(const Services& services);
