#include <gtest/gtest.h>

#include <QFileInfo>
#include <chrono>
#include <thread>
#include <vector>

#include "device/serial_link.h"
#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

const QByteArray kImage =
    "nib    : 0x0021 : 0x04 : 0a0b0c0d\n"
    "pan_id : 0x0083 : 0x02 : 1a2b\n"
    "tc     : 0x0004 : 0x01 : 0x0000 : 0x03 : 112233\n"
    "tc     : 0x0004 : 0x01 : 0x0001 : 0x03 : 445566\n";

const QByteArray kLength = frame("2113 2100");
const QByteArray kLengthReply = frame("6113 0400");
const QByteArray kReadNib = frame("2108 2100 00");
const QByteArray kNibReply = frame("6108 00 04 0d0c0b0a");
const QByteArray kReadPan = frame("2108 8300 00");
const QByteArray kPanReply = frame("6108 00 02 2b1a");

QByteArray with_bad_fcs(QByteArray f) {
    f[f.size() - 1] = char(f[f.size() - 1] ^ 0xFF);
    return f;
}

struct Step {
    QByteArray request;
    QByteArray expected;
};

struct FaultCase {
    const char* name;
    QStringList args;
    std::vector<Step> steps;
};

}  // namespace

// Each case runs its own simulator with the fault options and checks every
// byte that comes back, then that nothing else follows.
TEST(SimFaults, RepliesAreDamagedAsAsked) {
    const FaultCase cases[] = {
        {"silent for one item only",
         {"--silent", "2108/0021"},
         {{kReadNib, ""}, {kReadPan, kPanReply}}},
        {"silent request is not carried out",
         {"--silent", "2109"},
         {{frame("2109 8300 00 02 cdab"), ""}, {kReadPan, kPanReply}}},
        {"wrong FCS", {"--bad-fcs", "2113"}, {{kLength, with_bad_fcs(kLengthReply)}}},
        {"status on a read carries no value",
         {"--status", "2108/0021=05"},
         {{kReadNib, frame("6108 05")}, {kReadPan, kPanReply}}},
        {"status 00 for a missing item",
         {"--status", "2108=00"},
         {{frame("2108 9900 00"), frame("6108 00 00")}}},
        {"refused write leaves the memory alone",
         {"--status", "2109=01"},
         {{frame("2109 8300 00 02 cdab"), frame("6109 01")}, {kReadPan, kPanReply}}},
        {"status for one multi-page entry",
         {"--status", "2133/0004/0001=02"},
         {{frame("2133 01 0400 0100 0000 03"), frame("6133 02")},
          {frame("2133 01 0400 0000 0000 03"), frame("6133 00 03 332211")}}},
        {"unsolicited frame before the reply",
         {"--unsolicited", "2113=45c009"},
         {{kLength, frame("45c0 09") + kLengthReply}}},
        {"noise before the reply",
         {"--noise", "2113=00ff12"},
         {{kLength, QByteArray::fromHex("00ff12") + kLengthReply}}},
        {"noise and unsolicited frames in the order given",
         {"--noise", "2113=aa", "--unsolicited", "2113=418000", "--noise", "2113=bb"},
         {{kLength, QByteArray::fromHex("aa") + frame("4180 00") + QByteArray::fromHex("bb") +
                        kLengthReply}}},
        {"reply stops short", {"--short", "2108=5"}, {{kReadNib, kNibReply.left(5)}}},
        {"late reply keeps the order of replies",
         {"--late", "2113=300"},
         {{kLength + kPing, kLengthReply + kPingReply}}},
        {"status and wrong FCS together",
         {"--status", "2109=0c", "--bad-fcs", "2109"},
         {{frame("2109 8300 00 02 cdab"), with_bad_fcs(frame("6109 0c"))}, {kReadPan, kPanReply}}},
        {"reset indication silenced", {"--silent", "4100"}, {{frame("4100 01"), ""}}},
        {"paced at the line rate with device latency",
         {"--pace", "--latency", "20"},
         {{kReadNib, kNibReply}, {frame("2133 01 0400 0100 0000 03"), frame("6133 00 03 665544")}}},
    };
    QTemporaryDir dir;
    const QString image = write_file(dir, "faults.img", kImage);
    for (const FaultCase& c : cases) {
        SimFixture sim("faults", image, c.args);
        Wire wire(sim.pty_path());
        for (const Step& s : c.steps) {
            wire.send(s.request);
            EXPECT_EQ(wire.read_like(s.expected), hex(s.expected)) << c.name;
        }
        EXPECT_EQ(wire.ping_through(), hex(kPingReply)) << c.name << ": nothing else follows";
    }
}

TEST(SimFaults, HangupAfterRepliesClosesTheTerminalAndWithdraws) {
    SimFixture sim("hangup", QString(), {"--hangup-after", "2"});
    const QString link = sim.announce_dir() + "/hangup";
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    Wire wire(sim.pty_path(), 300);
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply));
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply));

    EXPECT_TRUE(sim.wait_for_exit());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    QByteArray after;
    try {
        wire.send(kPing);
        after = wire.read(kPingReply.size());
    } catch (const PortError&) {
        // the terminal is gone: as good as silence
    }
    EXPECT_TRUE(after.isEmpty());
}

TEST(SimFaults, BadFaultOptionsAreRefused) {
    const QStringList bad[] = {
        {"--silent", "21"},
        {"--silent", "2108/21"},
        {"--status", "2108"},
        {"--status", "2108=5"},
        {"--late", "2108=soon"},
        {"--noise", "2108=0"},
        {"--unsolicited", "2108=45"},
        {"--hangup-after", "0"},
        {"--latency"},
        {"--boot-ms", "soon"},
        {"--boot-ms", "-1"},
        {"--boot-ms"},
        {"--frobnicate"},
    };
    for (const QStringList& args : bad) {
        EXPECT_THROW(SimFixture("bad", QString(), args), std::runtime_error)
            << args.join(' ').toStdString();
    }
}

// After a reset request the device boots: what it is sent meanwhile is lost,
// neither traced nor answered. The reset indication ends the boot.
TEST(SimFaults, ResetBootDropsWhatComesMeanwhile) {
    const QByteArray reset = frame("4100 01");
    const QByteArray indication = frame("4180 020201020701");
    struct BootCase {
        const char* name;
        QStringList args;
        int ping_after_ms;  // -1: the ping goes in the same write as the reset
        QByteArray expected;
        QStringList trace;
    };
    const BootCase cases[] = {
        {"ping in the same write as the reset",
         {"--boot-ms", "200"},
         -1,
         indication,
         {hex(reset), hex(kPing)}},
        {"ping while the device boots",
         {"--boot-ms", "400"},
         100,
         indication,
         {hex(reset), hex(kPing)}},
        {"default boot time", {}, 100, indication, {hex(reset), hex(kPing)}},
        {"no boot time",
         {"--boot-ms", "0"},
         -1,
         indication + kPingReply,
         {hex(reset), hex(kPing), hex(kPing)}},
    };
    for (const BootCase& c : cases) {
        SimFixture sim("boot", QString(), c.args);
        Wire wire(sim.pty_path());
        if (c.ping_after_ms < 0) {
            wire.send(reset + kPing);
        } else {
            wire.send(reset);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.ping_after_ms));
            wire.send(kPing);
        }
        EXPECT_EQ(wire.read_like(c.expected), hex(c.expected)) << c.name;
        EXPECT_EQ(wire.ping_through(), hex(kPingReply)) << c.name << ": listening again";
        EXPECT_EQ(sim.received_frames(), c.trace) << c.name;
    }
}
