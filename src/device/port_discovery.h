#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/platform.h"
#include "device/serial_link.h"
#include "device/windows_port_text.h"

// One serial port as the platform lists it.
struct PortInfo {
    QString device;             // Windows: COMn; elsewhere the device path
    QString manufacturer;       // USB manufacturer string
    QString product;            // USB product string, where the platform gives it
    QString hardware_id;        // Windows hardware id text, ending with its interface number
    QString usb_device;         // Linux: the USB device the port belongs to
    int interface_number = -1;  // USB interface number, -1 unknown
};

// Windows: a port as the device set-up interface describes it, in the form
// discovery compares. Its device is "" when it is not a COM port.
PortInfo port_info_from_setup(const SetupPortRecord& record);

// Thrown by serial_ports on a platform it does not serve.
class UnsupportedPlatform : public std::runtime_error {
public:
    UnsupportedPlatform() : std::runtime_error("Unsupported platform") {}
};

// What discovery needs of the machine; tests replace the parts they script.
struct DiscoveryEnv {
    Platform platform = host_platform();
    std::function<QVector<PortInfo>()> list_ports;
    std::function<std::unique_ptr<SerialLink>(const QString&, const PortSettings&)> open_port;
    // Linux: the folder where simulated coordinators are announced.
    QString announce_dir;
};

// The environment of this machine.
DiscoveryEnv system_discovery_env();

// 1 when the device answered the ping with a reply that passes the frame check.
int sys_ping(SerialLink& port);

// Display names of the coordinators found, in the platform's order.
// Throws UnsupportedPlatform on a platform other than Windows, macOS, Linux.
QStringList serial_ports(const DiscoveryEnv& env);
QStringList serial_ports();

// The device path an operation opens for a display name.
QString device_path_for(Platform platform, const QString& display_name,
                        const QString& announce_dir);
QString device_path_for(const QString& display_name);

// Port settings of discovery on each platform.
PortSettings discovery_settings(Platform platform);

// Simulated coordinators are announced on Linux only (linux_announced_links.cpp);
// on the other platforms these two give "".
//
// Linux: the per-user folder where simulated coordinators are announced:
// $XDG_RUNTIME_DIR/tessarel/coordinators, or /tmp/tessarel-<uid>/coordinators.
QString default_announce_dir();

// Linux: the pseudo-terminal that an announced link leads to, or "" when the
// folder is not the user's own, is writable by others, or the link does not
// lead to a pseudo-terminal.
QString trusted_announced_target(const QString& announce_dir, const QString& name);

// Linux: names of the announced links in the folder, sorted, "" entries left
// out. Only names made of letters, digits, "-" and "_" count.
QStringList announced_names(const QString& announce_dir);

// Prefix of the display names of simulated coordinators.
inline const QString kSimPrefix = QStringLiteral("sim-");
