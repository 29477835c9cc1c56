// The Linux part of discovery: the ports come from sysfs
// (linux_sysfs_ports.cpp), or from the serial library where sysfs is not
// mounted.
#include <QFileInfo>
#include <QSerialPortInfo>

#include "device/linux_sysfs_ports.h"
#include "device/system_ports.h"

QVector<PortInfo> list_system_ports() {
    const QString sysfs = QStringLiteral("/sys");
    if (QFileInfo(sysfs + QStringLiteral("/class/tty")).isDir()) {
        return list_usb_serial_ports(sysfs);
    }
    // Without sysfs the USB interfaces are not known; every port is kept.
    QVector<PortInfo> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        out.append(port_info_of(info));
    }
    return out;
}
