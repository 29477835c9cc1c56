// Form Network and Reset as the Tools menu runs them, against the simulated
// coordinator and, where the order of bytes in time matters, a scripted one.
#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "device/port_discovery.h"
#include "memory_log.h"
#include "operations/device_tools.h"
#include "operations/port_access.h"
#include "scripted_pty.h"
#include "sim_fixture.h"

namespace {

// The reset request as lower-case hex. The scripted test compares the raw bytes it received,
// turned to hex, against this text, so the case of the letters matters.
const QString kReset = "fe0141000141";
// The start-up request the reset tool sends once the device is back. It serves as an expected
// received frame, and also as the frame that must be absent when the tool stops early.
const QString kStartup = "fe022540000067";

// Reaches the simulators announced in `announce_dir` by their display names,
// with every read timeout cut to at most `max_timeout_ms`, and records the
// settings each open asked for.
struct SimPorts {
    // The folder in which the simulators announce themselves; device_path_for maps a display name
    // to a terminal path through it.
    QString announce_dir;
    // A cap, not a replacement: std::min keeps a smaller request as it is. The 1000 ms asked for
    // by Form Network stays 1000 under the 5000 cap, while the 5000 ms asked for by Reset becomes
    // 600 under a 600 cap.
    int max_timeout_ms = 5000;
    // The settings exactly as the tool asked for them, taken before the cap, so the tests check
    // the tool's request rather than what was used.
    QList<PortSettings> asked;

    // Both lambdas capture this, so the returned PortAccess must not outlive the SimPorts. Each
    // open appends one entry to asked.
    PortAccess access() {
        PortAccess a;
        a.platform = Platform::Linux;
        a.device_path = [this](const QString& name) {
            return device_path_for(Platform::Linux, name, announce_dir);
        };
        a.open_port = [this](const QString& path, const PortSettings& settings) {
            asked.append(settings);
            PortSettings s = settings;
            s.read_timeout_ms = std::min(s.read_timeout_ms, max_timeout_ms);
            return open_serial_link(path, s);
        };
        return a;
    }
};

// Every tool run starts with a line already in the log, so the checks can tell whether the tool
// appends after earlier lines or leaves only its own.
MemoryLog log_with_earlier_line() {
    MemoryLog log;
    log.lines = QStringList{"earlier line"};
    return log;
}

}  // namespace

TEST(DeviceTools, FormNetworkOpensWithItsSettingsAndLogsTheResult) {
    struct Case {
        const char* name;
        QStringList faults;
        QString line;
    };
    const Case cases[] = {
        {"formed", {}, "Success: Formed the Network"},
        {"refused", {"--status", "2f05=01"}, "Failure: Could not form the Network"},
    };
    for (const Case& c : cases) {
        // Both cases send the same single request. Only the simulator's answer, set by the faults,
        // decides which line is logged.
        SimFixture sim("form", QString(), c.faults);
        SimPorts ports{sim.announce_dir(), 5000, {}};
        MemoryLog log = log_with_earlier_line();
        forming_network(log, ports.access(), sim.display_name());
        EXPECT_EQ(log.lines, QStringList({"earlier line", c.line})) << c.name;
        EXPECT_EQ(sim.received_frames(), QStringList{"fe012f05042f"}) << c.name;
        ASSERT_EQ(ports.asked.size(), 1);
        EXPECT_EQ(ports.asked[0].read_timeout_ms, 1000);
        EXPECT_FALSE(ports.asked[0].rts_cts);
    }
}

TEST(DeviceTools, ResetWaitsForTheDeviceAndThenStartsItUp) {
    struct Case {
        const char* name;
        QStringList faults;
        QString line;
        QStringList frames;
    };
    const Case cases[] = {
        {"reset and started", {}, "Success: Reset the device", {kReset, kStartup}},
        {"start-up refused",
         {"--status", "2540=01"},
         "Failure: Did not reset the network",
         {kReset, kStartup}},
        // The device never says it is back: no start-up request is sent.
        {"no indication", {"--silent", "4100"}, "Failure: Did not reset the network", {kReset}},
    };
    for (const Case& c : cases) {
        SimFixture sim("reset", QString(), c.faults);
        // A 600 ms cap keeps the no-indication case short: the tool still asks for 5000 ms, as
        // checked below, but each read waits at most 600.
        SimPorts ports{sim.announce_dir(), 600, {}};
        MemoryLog log = log_with_earlier_line();
        reset_device(log, ports.access(), sim.display_name());
        EXPECT_EQ(log.lines, QStringList({"earlier line", c.line})) << c.name;
        EXPECT_EQ(sim.received_frames(), c.frames) << c.name;
        ASSERT_EQ(ports.asked.size(), 1);
        EXPECT_EQ(ports.asked[0].read_timeout_ms, 5000);
        EXPECT_FALSE(ports.asked[0].rts_cts);
    }
}

// A device that stays silent for a while after the reset: the start-up request
// must not come before the device said it is back, and anything it sent
// before the reset is dropped.
TEST(DeviceTools, ResetSendsTheStartupRequestOnlyAfterTheIndication) {
    ScriptedPty device;
    device.send_hex("fe0145c0098d");  // left over from earlier: flushed
    QByteArray before_indication;
    QByteArray after_indication;
    // The script runs on its own thread beside the tool. It waits up to 2000 ms for the 6-byte
    // reset, then idles 400 ms and gathers anything more, so a start-up request sent too early
    // would land in before_indication.
    std::thread script([&] {
        before_indication = device.received(6, 2000);
        QThread::msleep(400);
        before_indication += device.received();
        device.send_hex("fe064180020201020701c2");
        after_indication = device.received(7, 2000);
        device.send_hex("fe0165400024");
    });
    PortAccess access;
    access.platform = Platform::Linux;
    // Any name leads to the scripted terminal; no announce folder is involved.
    access.device_path = [&device](const QString&) { return device.path(); };
    access.open_port = [](const QString& path, const PortSettings& settings) {
        return open_serial_link(path, settings);
    };
    MemoryLog log;
    reset_device(log, access, "ttyACM0");
    // The join comes before the checks, so the script has finished writing both buffers.
    script.join();
    EXPECT_EQ(before_indication.toHex(), kReset.toLatin1());
    EXPECT_EQ(after_indication.toHex(), kStartup.toLatin1());
    EXPECT_EQ(log.lines, QStringList{"Success: Reset the device"});
}

TEST(DeviceTools, APortThatCannotBeOpenedIsNamedAloneAndNothingIsSent) {
    SimFixture sim("gone");
    // The simulator is stopped before any tool runs, so the cap only bounds a read that never
    // happens.
    SimPorts ports{sim.announce_dir(), 300, {}};
    const QString name = sim.display_name();
    // The name is taken while the simulator runs. Stopping it afterwards leaves a display name
    // whose port can no longer be opened.
    sim.stop();
    // Both tools take the same arguments, so one loop checks that each reports the same single
    // line.
    for (auto tool : {&forming_network, &reset_device}) {
        MemoryLog log = log_with_earlier_line();
        tool(log, ports.access(), name);
        EXPECT_EQ(log.lines, QStringList{"sim-gone is no longer accessible."});
    }
}

TEST(DeviceTools, MacOSNamesThePortByItsDevicePath) {
    PortAccess access;
    access.platform = Platform::MacOS;
    // No device exists at this path, so the open fails. On macOS the line names the full device
    // path rather than the display name.
    access.device_path = [](const QString& name) { return "/dev/tty.usbmodemL" + name; };
    access.open_port = [](const QString& path, const PortSettings& s) {
        return open_serial_link(path, s);
    };
    MemoryLog log;
    forming_network(log, access, "1101");
    EXPECT_EQ(log.lines, QStringList{"/dev/tty.usbmodemL1101 is no longer accessible."});
}

TEST(DeviceTools, APortLostDuringResetIsNamedInOneLineAndNothingMoreIsSent) {
    // The simulator hangs up once the tool has read the reset indication.
    SimFixture sim("lost", QString(), {"--hangup-after", "1"});
    SimPorts ports{sim.announce_dir(), 1000, {}};
    MemoryLog log = log_with_earlier_line();
    reset_device(log, ports.access(), sim.display_name());
    // Joining the lines into the failure message keeps the whole log visible if the count is
    // wrong.
    ASSERT_EQ(log.lines.size(), 2) << log.lines.join(" | ").toStdString();
    EXPECT_EQ(log.lines[0], "earlier line");
    EXPECT_TRUE(
        log.lines[1].startsWith("Connection to sim-lost lost: the device was unplugged "
                                "or stopped answering ("))
        << log.lines[1].toStdString();
    // Pseudo-terminal paths on Linux contain pts/, so this rejects a line that also names the
    // device path.
    EXPECT_FALSE(log.lines[1].contains("pts/")) << "the port is named once";
    EXPECT_TRUE(log.lines[1].endsWith(".")) << log.lines[1].toStdString();
    EXPECT_FALSE(sim.received_frames().contains(kStartup));
}
