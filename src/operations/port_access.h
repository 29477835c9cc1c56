#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/platform.h"
#include "device/serial_link.h"

// How an operation reaches a port the user chose by its display name.
struct PortAccess {
    Platform platform = host_platform();
    // Display name to the device path that is opened.
    std::function<QString(const QString& display_name)> device_path;
    // Opens a device path with the settings of one use; throws PortError.
    std::function<std::unique_ptr<SerialLink>(const QString& path, const PortSettings& settings)>
        open_port;
};

// The port as messages name it: on macOS its device path, elsewhere the name
// the port lists show.
QString port_as_named(Platform platform, const QString& display_name, const QString& path);

// "{port} is no longer accessible.": a port that could not be opened.
QString port_inaccessible_line(const QString& port);

// "Connection to {port} lost: {reason}.": a port that failed while in use.
// The reason is the error's text without the port's name or path in front;
// for a failure of the port itself it says so in plain words first ("the
// device was unplugged or stopped answering (...)").
QString port_lost_line(const QString& port, const QString& path, const PortError& error);
