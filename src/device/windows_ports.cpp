// The Windows part of discovery: the COM ports of the Win32 lister
// (windows_port_lister.cpp), which gives each one's hardware id with its
// interface number, as the serial library does not. No simulated
// coordinators are announced here.
#include "device/system_ports.h"
#include "device/windows_port_lister.h"

QVector<PortInfo> list_system_ports() {
    QVector<PortInfo> out;
    for (const SetupPortRecord& record : list_setup_ports()) {
        const PortInfo p = port_info_from_setup(record);
        if (!p.device.isEmpty()) {
            out.append(p);
        }
    }
    return out;
}

QString default_announce_dir() {
    return QString();
}

QString trusted_announced_target(const QString&, const QString&) {
    return QString();
}
