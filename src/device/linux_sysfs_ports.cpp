#include "device/linux_sysfs_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A tty's device lies at most this many levels below its USB interface.
constexpr int kLevelsToInterface = 3;

// The text of a sysfs attribute, trimmed; "" when it cannot be read.
QString attribute(const QString& dir, const QString& name) {
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The USB interface folder that a tty's device folder lies in, "" for none.
QString usb_interface_of(const QString& device_dir, const QString& root) {
    QString dir = device_dir;
    for (int up = 0; up < kLevelsToInterface && dir.startsWith(root); ++up) {
        if (QFileInfo::exists(dir + QStringLiteral("/bInterfaceNumber"))) {
            return dir;
        }
        dir = QFileInfo(dir).path();
    }
    return QString();
}

}  // namespace

QVector<PortInfo> list_usb_serial_ports(const QString& sysfs_root) {
    QVector<PortInfo> ports;
    const QString root = QFileInfo(sysfs_root).canonicalFilePath();
    if (root.isEmpty()) {
        return ports;
    }
    const QDir ttys(root + QStringLiteral("/class/tty"));
    for (const QString& tty : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device =
            QFileInfo(ttys.filePath(tty) + QStringLiteral("/device")).canonicalFilePath();
        if (device.isEmpty()) {
            continue;
        }
        const QString interface = usb_interface_of(device, root + QLatin1Char('/'));
        if (interface.isEmpty()) {
            continue;
        }
        bool ok = false;
        const int number = attribute(interface, QStringLiteral("bInterfaceNumber")).toInt(&ok, 16);
        PortInfo p;
        p.device = QStringLiteral("/dev/") + tty;
        p.interface_number = ok ? number : -1;
        p.usb_device = QFileInfo(interface).path();
        p.manufacturer = attribute(p.usb_device, QStringLiteral("manufacturer"));
        p.product = attribute(p.usb_device, QStringLiteral("product"));
        ports.append(p);
    }
    return ports;
}
