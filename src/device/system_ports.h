#pragma once

#include <QVector>

#include "device/port_discovery.h"

class QSerialPortInfo;

// What the part of discovery for the build's platform provides; src/CMakeLists.txt
// compiles one of them:
//   Linux    linux_ports.cpp (sysfs, linux_sysfs_ports.cpp) and the simulated
//            coordinators' links (linux_announced_links.cpp)
//   macOS    macos_ports.cpp
//   Windows  windows_ports.cpp, through the Win32 lister (windows_port_lister.cpp)
// Each also defines default_announce_dir() and trusted_announced_target()
// (port_discovery.h).

// The serial ports of this machine, in the platform's order.
QVector<PortInfo> list_system_ports();

// A port as the serial library lists it (on macOS, and on Linux without
// sysfs): its device, maker and product.
PortInfo port_info_of(const QSerialPortInfo& info);
