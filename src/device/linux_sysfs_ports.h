#pragma once

#include <QString>
#include <QVector>

#include "device/port_discovery.h"

// Linux: the USB serial ports of a sysfs tree ("/sys" on a running system), by
// tty name. A tty counts when <root>/class/tty/<tty>/device lies in a USB
// interface (the interface itself, or a port one or two levels below it); it
// is listed as /dev/<tty> with the interface's number and the maker and
// product strings of the USB device above the interface. Nothing is read for
// any other tty.
QVector<PortInfo> list_usb_serial_ports(const QString& sysfs_root);
