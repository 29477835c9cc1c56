/*
 * Drives serial_ports against a scripted machine for each platform. The machine is a fixed port
 * listing plus an open_port hook that records each device it is asked to open and, for devices
 * with an answer, opens a real link on a fresh pseudo-terminal that then sends the given reply.
 * The tests check the returned names and, through the opened list, which ports discovery tried and
 * in what order. A Linux test also builds symbolic links in a temporary announce folder and checks
 * which ones are followed, judged by folder permissions, target and name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <memory>

#include "device/port_discovery.h"
#include "scripted_pty.h"

namespace {

// kPing is the request discovery is expected to write. The two replies are what a scripted device
// sends back: one discovery accepts, one it rejects.
const QByteArray kGoodPingReply = QByteArray::fromHex("fe0161010061");
const QByteArray kBadFcsPingReply = QByteArray::fromHex("fe0161010062");
const QByteArray kPing = QByteArray::fromHex("fe00210120");

// A machine whose ports are scripted: each listed device that can be opened
// is a real pseudo-terminal that answers the ping with the given bytes (none
// for a silent device). Devices not in `answers` cannot be opened.
struct ScriptedMachine {
    QVector<PortInfo> listing;
    // Keyed by device path. An empty value opens a port that never answers.
    QMap<QString, QByteArray> answers;
    // Every device asked for, in call order, including those whose open throws.
    QStringList opened;
    // Keeps each pseudo-terminal alive for as long as the machine, after the hook has returned its
    // link.
    std::vector<std::unique_ptr<ScriptedPty>> ptys;

    DiscoveryEnv env(Platform platform) {
        DiscoveryEnv e;
        e.platform = platform;
        // The hooks capture this, so the machine must outlive the environment and must not be
        // copied or moved once env() has been called.
        e.list_ports = [this] { return listing; };
        e.open_port = [this](const QString& device, const PortSettings& settings) {
            opened.append(device);
            if (!answers.contains(device)) {
                throw PortError("no such port");
            }
            ptys.push_back(std::make_unique<ScriptedPty>());
            PortSettings fast = settings;
            // Caps the read timeout at 200 ms so that silent devices cost little. A smaller
            // platform value, such as macOS's 50, is kept.
            fast.read_timeout_ms = std::min(settings.read_timeout_ms, 200);
            auto link = open_serial_link(ptys.back()->path(), fast);
            // The reply is written once the link is open, so it is already waiting when discovery
            // sends its ping.
            ptys.back()->send(answers.value(device));
            return link;
        };
        return e;
    }
};

// hwid stays empty when not given, as in the macOS and Linux listings.
PortInfo port(const QString& device, const QString& maker, const QString& hwid = QString()) {
    PortInfo p;
    p.device = device;
    p.manufacturer = maker;
    p.hardware_id = hwid;
    return p;
}

}  // namespace

TEST(Discovery, WindowsTakesFirstInterfaceOfTheFullMakerName) {
    ScriptedMachine m;
    m.listing = {
        port("COM3", "Corveth Incorporated", "USB VID:PID=1234:5678 MI_00"),
        port("COM4", "Corveth Incorporated", "USB VID:PID=1234:5678 MI_02"),  // not opened
        port("COM5", "Corveth", "USB VID:PID=1234:5678 MI_00"),               // short maker
        port("COM6", "Someone Else", "X0"),
        port("COM7", "Corveth Incorporated", "B0"),  // answers with a bad frame
        port("COM8", "Corveth Incorporated", "C0"),  // silent
        port("COM9", "Corveth Incorporated", "D0"),  // held by another program
        port("COM1", "Corveth Incorporated", "A0"),  // listing order is kept
    };
    m.answers = {{"COM3", kGoodPingReply}, {"COM4", kGoodPingReply},   {"COM5", kGoodPingReply},
                 {"COM6", kGoodPingReply}, {"COM7", kBadFcsPingReply}, {"COM8", QByteArray()},
                 {"COM1", kGoodPingReply}};
    // Only COM3 and COM1 are returned, and in listing order, not sorted. COM7's reply is rejected
    // and COM8 stays silent.
    EXPECT_EQ(serial_ports(m.env(Platform::Windows)), (QStringList{"COM3", "COM1"}));
    // Filtering happens before opening. COM4 (interface 02), COM5 (short maker) and COM6 (other
    // maker) are never opened. COM9, which has no answer and so fails to open, does not stop the
    // search.
    EXPECT_EQ(m.opened, (QStringList{"COM3", "COM7", "COM8", "COM9", "COM1"}));
    // On Windows the listed name is itself the device path.
    EXPECT_EQ(device_path_for(Platform::Windows, "COM3", QString()), "COM3");
}

TEST(Discovery, MacOsListsUsbModemPortsOnceByDisplayName) {
    ScriptedMachine m;
    m.listing = {
        port("/dev/cu.usbmodemL1100AB1", "Corveth"),
        port("/dev/cu.usbmodemL1100AB1", "Corveth Incorporated"),  // the same path again
        port("/dev/cu.usbserial-42", "Corveth"),                   // answers, lacks usbmodemL
        port("/dev/cu.usbmodemL22", "Other Maker"),
        port("/dev/cu.usbmodemL33", "Corveth Incorporated"),
    };
    m.answers = {{"/dev/cu.usbmodemL1100AB1", kGoodPingReply},
                 {"/dev/cu.usbserial-42", kGoodPingReply},
                 {"/dev/cu.usbmodemL22", kGoodPingReply},
                 {"/dev/cu.usbmodemL33", kGoodPingReply}};
    // The repeated path is opened once. The usbserial port is pinged yet left out for lacking
    // usbmodemL. usbmodemL22 has another maker and is never opened. The short maker name is
    // accepted on macOS.
    EXPECT_EQ(serial_ports(m.env(Platform::MacOS)), (QStringList{"1100AB1", "33"}));
    EXPECT_EQ(m.opened, (QStringList{"/dev/cu.usbmodemL1100AB1", "/dev/cu.usbserial-42",
                                     "/dev/cu.usbmodemL33"}));
    EXPECT_EQ(device_path_for(Platform::MacOS, "1100AB1", QString()), "/dev/tty.usbmodemL1100AB1");
    // The platform's own reply wait: 50 ms on macOS, 1000 ms on Windows.
    EXPECT_EQ(discovery_settings(Platform::MacOS).read_timeout_ms, 50);
    EXPECT_EQ(discovery_settings(Platform::Windows).read_timeout_ms, 1000);
}

// The serial library on macOS lists every device twice, as its call-out node
// and as its tty node, both with the same maker. Each coordinator is opened
// once, by its call-out node, and listed once by its display name.
TEST(Discovery, MacOsListingWithCallOutAndTtyNodes) {
    ScriptedMachine m;
    m.listing = {
        port("/dev/cu.usbmodemL1100AB1", "Corveth"),
        port("/dev/tty.usbmodemL1100AB1", "Corveth"),
        port("/dev/cu.Bluetooth-Incoming-Port", ""),
        port("/dev/tty.Bluetooth-Incoming-Port", ""),
        port("/dev/tty.usbmodemL2200CD2", "Corveth Incorporated"),  // tty node listed first
        port("/dev/cu.usbmodemL2200CD2", "Corveth Incorporated"),
    };
    for (const PortInfo& p : m.listing) {
        m.answers.insert(p.device, kGoodPingReply);
    }
    // Tty nodes are never opened, even when listed before their cu. node, and maker-less Bluetooth
    // nodes are skipped. Each modem appears once.
    EXPECT_EQ(serial_ports(m.env(Platform::MacOS)), (QStringList{"1100AB1", "2200CD2"}));
    EXPECT_EQ(m.opened, (QStringList{"/dev/cu.usbmodemL1100AB1", "/dev/cu.usbmodemL2200CD2"}));
}

TEST(Discovery, NoMakerPortsGiveAnEmptyListAndOtherPlatformsAreRefused) {
    ScriptedMachine m;
    m.listing = {port("COM2", "Someone Else", "A0")};
    EXPECT_TRUE(serial_ports(m.env(Platform::Windows)).isEmpty());
    EXPECT_TRUE(serial_ports(m.env(Platform::MacOS)).isEmpty());
    EXPECT_TRUE(m.opened.isEmpty());
    EXPECT_THROW(serial_ports(m.env(Platform::Other)), UnsupportedPlatform);
}

TEST(Discovery, LinuxKeepsTheFirstSerialInterfaceOfEachDevice) {
    ScriptedMachine m;
    PortInfo a0 = port("/dev/ttyACM0", "Corveth Incorporated");
    a0.usb_device = "/sys/usb/1-1";
    a0.interface_number = 0;
    PortInfo a2 = port("/dev/ttyACM1", "Corveth Incorporated");
    a2.usb_device = "/sys/usb/1-1";
    a2.interface_number = 2;
    PortInfo b = port("/dev/ttyUSB0", "Corveth");
    b.usb_device = "/sys/usb/1-2";
    b.interface_number = 1;
    // a0 and a2 share a USB device, so only interface 0 is kept. b is alone on its device, so its
    // interface 1 is kept. ttyS0 has no maker.
    m.listing = {a0, a2, b, port("/dev/ttyS0", "")};
    m.answers = {{"/dev/ttyACM0", kGoodPingReply},
                 {"/dev/ttyACM1", kGoodPingReply},
                 {"/dev/ttyUSB0", kGoodPingReply}};
    DiscoveryEnv env = m.env(Platform::Linux);
    // Linux lists names without /dev/, and device_path_for adds it back.
    EXPECT_EQ(serial_ports(env), (QStringList{"ttyACM0", "ttyUSB0"}));
    EXPECT_EQ(m.opened, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0"}));
    EXPECT_EQ(device_path_for(Platform::Linux, "ttyACM0", QString()), "/dev/ttyACM0");
}

// Announced links are followed only from a private folder and only to a
// pseudo-terminal.
TEST(Discovery, LinuxAnnouncedLinksAreTrustedOnlyWhenSafe) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString top = runtime.path() + "/tessarel";
    const QString dir = top + "/coordinators";
    ASSERT_TRUE(QDir().mkpath(dir));
    // Modes are set explicitly so the test does not depend on the umask that mkpath used.
    chmod(QFile::encodeName(top).constData(), 0700);
    chmod(QFile::encodeName(dir).constData(), 0700);

    ScriptedPty pty;
    QTemporaryDir other;
    const QString plain_file = other.path() + "/secret.txt";
    QFile(plain_file).open(QIODevice::WriteOnly);
    // Four links: to the pseudo-terminal, to a plain file, to a missing path, and one whose name
    // holds a colon.
    ASSERT_TRUE(QFile::link(pty.path(), dir + "/good"));
    ASSERT_TRUE(QFile::link(plain_file, dir + "/to-a-file"));
    ASSERT_TRUE(QFile::link(other.path() + "/gone", dir + "/dangling"));
    ASSERT_TRUE(QFile::link(pty.path(), dir + "/bad:name"));

    // Names come in name order without bad:name. Targets are not checked here, so dangling and
    // to-a-file still appear.
    EXPECT_EQ(announced_names(dir), (QStringList{"dangling", "good", "to-a-file"}));
    EXPECT_EQ(trusted_announced_target(dir, "good"), pty.path());
    EXPECT_EQ(trusted_announced_target(dir, "to-a-file"), QString());
    EXPECT_EQ(trusted_announced_target(dir, "dangling"), QString());
    // A name that climbs out through .. is refused even though it leads to the good link.
    EXPECT_EQ(trusted_announced_target(dir, "../coordinators/good"), QString());
    // The sim- prefix is dropped and the rest is resolved in the announce folder.
    EXPECT_EQ(device_path_for(Platform::Linux, "sim-good", dir), pty.path());

    // A folder others can write to is not trusted, nor one above it.
    chmod(QFile::encodeName(dir).constData(), 0777);
    // Write access for others on the folder, or group access on its parent (0770 below), makes
    // targets untrusted, and device_path_for then gives an empty path.
    EXPECT_EQ(trusted_announced_target(dir, "good"), QString());
    EXPECT_EQ(device_path_for(Platform::Linux, "sim-good", dir), QString());
    chmod(QFile::encodeName(dir).constData(), 0700);
    chmod(QFile::encodeName(top).constData(), 0770);
    EXPECT_EQ(trusted_announced_target(dir, "good"), QString());
    chmod(QFile::encodeName(top).constData(), 0700);

    // Discovery pings what it trusts and lists it by its announced name.
    DiscoveryEnv env;
    env.platform = Platform::Linux;
    // With no listed ports, sim-good can come only from the announce folder.
    env.list_ports = [] { return QVector<PortInfo>{}; };
    env.announce_dir = dir;
    QStringList opened;
    env.open_port = [&](const QString& path, const PortSettings& s) {
        opened.append(path);
        PortSettings fast = s;
        fast.read_timeout_ms = 200;
        auto link = open_serial_link(path, fast);
        pty.send(kGoodPingReply);
        return link;
    };
    EXPECT_EQ(serial_ports(env), (QStringList{"sim-good"}));
    // The hook receives the resolved pseudo-terminal path, and the device must have received
    // exactly one ping.
    EXPECT_EQ(opened, (QStringList{pty.path()}));
    EXPECT_EQ(pty.received(kPing.size()), kPing);
}
