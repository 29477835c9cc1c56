#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "device/linux_sysfs_ports.h"
#include "qt_print.h"

namespace {

// A sysfs tree in a temporary folder, laid out as the kernel lays it out:
// devices/ holds the device folders, class/tty/<tty> links to a tty's folder
// and <tty>/device to the device the tty belongs to.
class FakeSysfs {
public:
    FakeSysfs() { EXPECT_TRUE(dir_.isValid()); }

    QString root() const { return dir_.path(); }

    // The canonical path of a folder of the tree, as the lister names it.
    QString canonical(const QString& relative) const {
        return QFileInfo(root() + "/" + relative).canonicalFilePath();
    }

    void write(const QString& relative, const QByteArray& text) {
        const QString path = root() + "/" + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // A tty whose folder lies under `parent`; with a device link to `device`
    // unless that is "".
    void tty(const QString& name, const QString& parent, const QString& device) {
        const QString folder = parent + "/tty/" + name;
        ASSERT_TRUE(QDir().mkpath(root() + "/" + folder));
        ASSERT_TRUE(QDir().mkpath(root() + "/class/tty"));
        ASSERT_TRUE(QFile::link(root() + "/" + folder, root() + "/class/tty/" + name));
        if (!device.isEmpty()) {
            ASSERT_TRUE(QFile::link(root() + "/" + device, root() + "/" + folder + "/device"));
        }
    }

private:
    QTemporaryDir dir_;
};

const QString kUsb = "devices/pci0000:00/0000:00:14.0/usb1";

}  // namespace

// Two coordinators (one with a second serial interface), a modem of another
// maker, a built-in serial port and a virtual console. The built-in port's
// folder holds a maker string of its own, which a lister that read the
// attributes of a tty without a USB interface would take.
TEST(LinuxSysfsPorts, ListsUsbSerialPortsWithTheirInterfaces) {
    FakeSysfs sys;
    sys.write(kUsb + "/1-1/manufacturer", "Corveth Incorporated\n");
    sys.write(kUsb + "/1-1/product", "Coordinator Stick\n");
    sys.write(kUsb + "/1-1/1-1:1.0/bInterfaceNumber", "00\n");
    sys.write(kUsb + "/1-1/1-1:1.2/bInterfaceNumber", "02\n");
    sys.tty("ttyACM0", kUsb + "/1-1/1-1:1.0", kUsb + "/1-1/1-1:1.0");
    sys.tty("ttyACM1", kUsb + "/1-1/1-1:1.2", kUsb + "/1-1/1-1:1.2");
    // A USB serial converter: the tty's device is a port below the interface.
    sys.write(kUsb + "/1-2/manufacturer", "Corveth\n");
    sys.write(kUsb + "/1-2/product", "Coordinator Dongle\n");
    sys.write(kUsb + "/1-2/1-2:1.0/bInterfaceNumber", "0a\n");
    sys.write(kUsb + "/1-2/1-2:1.0/ttyUSB0/port_number", "0\n");
    sys.tty("ttyUSB0", kUsb + "/1-2/1-2:1.0/ttyUSB0", kUsb + "/1-2/1-2:1.0/ttyUSB0");
    sys.write(kUsb + "/1-3/manufacturer", "Other Maker Ltd\n");
    sys.write(kUsb + "/1-3/product", "Modem\n");
    sys.write(kUsb + "/1-3/1-3:1.0/bInterfaceNumber", "00\n");
    sys.tty("ttyACM2", kUsb + "/1-3/1-3:1.0", kUsb + "/1-3/1-3:1.0");
    sys.write("devices/platform/serial8250/manufacturer", "Corveth Incorporated\n");
    sys.write("devices/platform/manufacturer", "Corveth Incorporated\n");
    sys.tty("ttyS0", "devices/platform/serial8250", "devices/platform/serial8250");
    sys.tty("tty0", "devices/virtual", "");

    struct Row {
        QString device, manufacturer, product;
        int interface_number;
        QString usb_device;
    };
    const Row expected[] = {
        {"/dev/ttyACM0", "Corveth Incorporated", "Coordinator Stick", 0, kUsb + "/1-1"},
        {"/dev/ttyACM1", "Corveth Incorporated", "Coordinator Stick", 2, kUsb + "/1-1"},
        {"/dev/ttyACM2", "Other Maker Ltd", "Modem", 0, kUsb + "/1-3"},
        {"/dev/ttyUSB0", "Corveth", "Coordinator Dongle", 10, kUsb + "/1-2"},
    };
    const QVector<PortInfo> ports = list_usb_serial_ports(sys.root());
    ASSERT_EQ(ports.size(), int(std::size(expected)));
    for (int i = 0; i < ports.size(); ++i) {
        const Row& want = expected[i];
        SCOPED_TRACE(want.device.toStdString());
        EXPECT_EQ(ports[i].device, want.device);
        EXPECT_EQ(ports[i].manufacturer, want.manufacturer);
        EXPECT_EQ(ports[i].product, want.product);
        EXPECT_EQ(ports[i].interface_number, want.interface_number);
        EXPECT_EQ(ports[i].usb_device, sys.canonical(want.usb_device));
    }

    // Discovery over this listing opens the first interface of each
    // coordinator, and nothing else.
    DiscoveryEnv env;
    env.platform = Platform::Linux;
    env.list_ports = [&] { return list_usb_serial_ports(sys.root()); };
    QStringList opened;
    env.open_port = [&](const QString& device, const PortSettings&) -> std::unique_ptr<SerialLink> {
        opened.append(device);
        throw PortError("not a real port");
    };
    EXPECT_TRUE(serial_ports(env).isEmpty());
    EXPECT_EQ(opened, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0"}));
}
