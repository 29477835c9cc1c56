// The macOS part of discovery: the serial library's ports, call-out nodes
// (/dev/cu.*) only. No simulated coordinators are announced here.
#include <QSerialPortInfo>

#include "device/discovery_rules.h"
#include "device/system_ports.h"

QVector<PortInfo> list_system_ports() {
    QVector<PortInfo> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!is_call_out_node(info.systemLocation().toStdString())) {
            continue;
        }
        out.append(port_info_of(info));
    }
    return out;
}

QString default_announce_dir() {
    return QString();
}

QString trusted_announced_target(const QString&, const QString&) {
    return QString();
}
