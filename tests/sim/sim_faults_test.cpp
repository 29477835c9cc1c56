/*
 * Starts the simulator with fault options and checks the damage these do to its replies, byte by
 * byte and in some steps by elapsed time. Further tests check that malformed options are refused,
 * that the simulator hangs up after a set number of replies, and that input is lost while the
 * device boots after a reset. Fault cases are tables of requests and expected bytes. Each case
 * gets a fresh SimFixture built from one small image, plus a Wire on its terminal. A final ping
 * that must come back alone shows that nothing else is pending.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <thread>
#include <vector>

#include "device/serial_link.h"
#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

// Values are stored reversed, so pan_id 1a2b reads back as 2b1a on the wire.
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
    // Flipping every bit of the check byte always gives a value other than the right one.
    f[f.size() - 1] = char(f[f.size() - 1] ^ 0xFF);
    return f;
}

struct Step {
    QByteArray request;
    QByteArray expected;
    int at_least_ms = 0;  // the reply takes at least this long
    int within_ms = 0;    // and at most this long (0: not checked)
};

const QByteArray kWritePan = frame("2109 8300 00 02 cdab");
// Only a read after a write that was kept returns cdab instead of the image's 2b1a.
const QByteArray kWrittenPanReply = frame("6108 00 02 cdab");
const QByteArray kReadTc1 = frame("2133 01 0400 0100 0000 03");
const QByteArray kTc1Reply = frame("6133 00 03 665544");
const QByteArray kReadTc0 = frame("2133 01 0400 0000 0000 03");
const QByteArray kTc0Reply = frame("6133 00 03 332211");

struct FaultCase {
    const char* name;
    // The simulator's command-line options for this case.
    QStringList args;
    std::vector<Step> steps;
};

}  // namespace

// Each case runs its own simulator with the fault options and checks every
// byte that comes back, then that nothing else follows.
TEST(SimFaults, RepliesAreDamagedAsAsked) {
    // A selector is a command of four hex digits, optionally followed by /item or /item/sub, each
    // also four hex digits. @K limits the option to the first K requests it matches, and =value
    // gives its argument. When several options match, the one given first wins, yet each matching
    // option counts the request: in the --short pair the second request gets 5 bytes because the
    // first request already used one of that option's two matches.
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

        // One-off faults: SEL@K strikes the first K requests SEL matches.
        {"silent once, then answered",
         {"--silent", "2108/0021@1"},
         {{kReadNib, ""}, {kReadPan, kPanReply}, {kReadNib, kNibReply}}},
        {"wrong FCS once",
         {"--bad-fcs", "2113@1"},
         {{kLength, with_bad_fcs(kLengthReply)}, {kLength, kLengthReply}}},
        {"status twice, then the write is carried out",
         {"--status", "2109@2=01"},
         {{kWritePan, frame("6109 01")},
          {kWritePan, frame("6109 01")},
          {kReadPan, kPanReply},
          {kWritePan, frame("6109 00")},
          {kReadPan, kWrittenPanReply}}},
        {"status used up gives way to the next matching option",
         {"--status", "2133/0004/0001@1=01", "--status", "2133=02"},
         {{kReadTc1, frame("6133 01")},
          {kReadTc1, frame("6133 02")},
          {kReadTc0, frame("6133 02")}}},
        {"a match counts where another option wins",
         {"--short", "2108@1=4", "--short", "2108@2=5"},
         {{kReadNib, kNibReply.left(4)}, {kReadNib, kNibReply.left(5)}, {kReadNib, kNibReply}}},
        {"late once",
         {"--late", "2113@1=1000"},
         {{kLength, kLengthReply, 1000}, {kLength, kLengthReply, 0, 500}}},
        {"noise up to the largest count",
         {"--noise", "2113@1000000=aa"},
         {{kLength, QByteArray::fromHex("aa") + kLengthReply},
          {kLength, QByteArray::fromHex("aa") + kLengthReply}}},
        {"noise and unsolicited frames each counted on their own",
         {"--noise", "2113@1=aa", "--unsolicited", "2113@2=45c009"},
         {{kLength, QByteArray::fromHex("aa") + frame("45c0 09") + kLengthReply},
          {kLength, frame("45c0 09") + kLengthReply},
          {kLength, kLengthReply}}},

        // Duplicated replies.
        {"duplicate", {"--duplicate", "2113"}, {{kLength, kLengthReply + kLengthReply}}},
        {"duplicate once",
         {"--duplicate", "2113@1"},
         {{kLength, kLengthReply + kLengthReply}, {kLength, kLengthReply}}},
        {"duplicate copies the damaged reply, not the noise",
         {"--duplicate", "2108/0021", "--noise", "2108=aa", "--bad-fcs", "2108"},
         {{kReadNib, QByteArray::fromHex("aa") + with_bad_fcs(kNibReply) + with_bad_fcs(kNibReply)},
          {kReadPan, QByteArray::fromHex("aa") + with_bad_fcs(kPanReply)}}},
        {"duplicated request carried out once",
         {"--duplicate", "2107"},
         {{frame("2107 5000 0300 00"), frame("6107 09") + frame("6107 09")}}},
        {"duplicate before the frames sent later",
         {"--duplicate", "2540"},
         {{frame("2540 0000"), frame("6540 00") + frame("6540 00") + frame("45c0 09")}}},

        // Writes accepted and not kept.
        {"ignored write",
         {"--ignore-write", "2109"},
         {{kWritePan, frame("6109 00")}, {kReadPan, kPanReply}}},
        {"ignored write that does not fit",
         {"--ignore-write", "2109"},
         {{frame("2109 8300 01 02 0102"), frame("6109 0c")}}},
        {"ignored update of one entry",
         {"--ignore-write", "2135/0004/0001"},
         {{frame("2135 01 0400 0100 03 ccbbaa"), frame("6135 00")},
          {kReadTc1, kTc1Reply},
          {frame("2135 01 0400 0000 03 ccbbaa"), frame("6135 00")},
          {kReadTc0, frame("6133 00 03 ccbbaa")}}},
        {"ignored write once",
         {"--ignore-write", "2109/0083@1"},
         {{kWritePan, frame("6109 00")},
          {kReadPan, kPanReply},
          {kWritePan, frame("6109 00")},
          {kReadPan, kWrittenPanReply}}},
        {"ignore-write leaves item initialisation alone",
         {"--ignore-write", "2107"},
         {{frame("2107 5000 0300 00"), frame("6107 09")},
          {frame("2113 5000"), frame("6113 0300")}}},
    };
    // Each case expects the image's original values, so a write made in one case must not be seen
    // by the next.
    QTemporaryDir dir;
    const QString image = write_file(dir, "faults.img", kImage);
    for (const FaultCase& c : cases) {
        // A new simulator for each case, so one-off counts from one case do not carry into the
        // next.
        SimFixture sim("faults", image, c.args);
        Wire wire(sim.pty_path());
        for (const Step& s : c.steps) {
            QElapsedTimer timer;
            // Timed from just before the send, so at_least_ms and within_ms bound the whole round
            // trip, including the read.
            timer.start();
            wire.send(s.request);
            EXPECT_EQ(wire.read_like(s.expected), hex(s.expected)) << c.name;
            EXPECT_GE(timer.elapsed(), s.at_least_ms) << c.name;
            // A within_ms of 0 means no upper bound is checked.
            if (s.within_ms > 0) {
                EXPECT_LE(timer.elapsed(), s.within_ms) << c.name;
            }
        }
        EXPECT_EQ(wire.ping_through(), hex(kPingReply)) << c.name << ": nothing else follows";
    }
}

TEST(SimFaults, HangupAfterRepliesClosesTheTerminalAndWithdraws) {
    // --hangup-after 2 makes the simulator exit after two replies; with no image it still answers
    // pings.
    SimFixture sim("hangup", QString(), {"--hangup-after", "2"});
    // The simulator announces itself with a symlink named after the fixture; the link must exist
    // while it runs and be gone after it exits.
    const QString link = sim.announce_dir() + "/hangup";
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    Wire wire(sim.pty_path(), 300);
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply));
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply));

    // The exit must follow the second reply with no further input.
    EXPECT_TRUE(sim.wait_for_exit());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    QByteArray after;
    // On the closed terminal, a send or read may throw PortError or return nothing; either counts
    // as silence.
    try {
        wire.send(kPing);
        after = wire.read(kPingReply.size());
    } catch (const PortError&) {
        // the terminal is gone: as good as silence
    }
    EXPECT_TRUE(after.isEmpty());
}

// A duplicated reply's copy is output of its own: its own line in the sent
// trace, and no reply frame for --hangup-after.
TEST(SimFaults, DuplicateIsNoReplyOfItsOwn) {
    QTemporaryDir dir;
    const QString sent = dir.filePath("sent.trace");
    // The first ping's reply is duplicated once. If the copy counted as a reply, --hangup-after 2
    // would end the simulator before the second ping was answered.
    SimFixture sim("dup", QString(),
                   {"--hangup-after", "2", "--duplicate", "2101@1", "--trace-sent", sent});
    Wire wire(sim.pty_path(), 500);
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply + kPingReply), hex(kPingReply + kPingReply));
    wire.send(kPing);
    EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply)) << "the second reply frame";

    EXPECT_TRUE(sim.wait_for_exit());
    QFile trace(sent);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // The sent trace has one line per frame put out: the first reply, its copy and the second
    // reply.
    EXPECT_EQ(QString::fromLatin1(trace.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({hex(kPingReply), hex(kPingReply), hex(kPingReply)}));
}

TEST(SimFaults, BadFaultOptionsAreRefused) {
    // Each set is malformed in its own way. Examples: a selector that is not four hex digits, or a
    // count of 0, above 1000000, negative, empty, repeated or placed after the value. Others have
    // a value of the wrong form, a missing argument, a hang-up count of 0, a negative or
    // non-numeric boot time, or an unknown option.
    const QStringList bad[] = {
        {"--silent", "21"},
        {"--silent", "2108/21"},
        {"--status", "2108"},
        {"--status", "2108=5"},
        {"--late", "2108=soon"},
        {"--noise", "2108=0"},
        {"--unsolicited", "2108=45"},
        {"--silent", "2108@0"},
        {"--silent", "2108@"},
        {"--silent", "2108@1000001"},
        {"--silent", "2108@-1"},
        {"--silent", "2108@1@1"},
        {"--silent", "@1"},
        {"--bad-fcs", "2108@x"},
        {"--status", "2108@x=01"},
        {"--status", "2108=01@1"},
        {"--short", "2108=4@1"},
        {"--duplicate", "21"},
        {"--duplicate"},
        {"--ignore-write", "2109/83"},
        {"--ignore-write", "2109@0"},
        {"--hangup-after", "0"},
        {"--latency"},
        {"--boot-ms", "soon"},
        {"--boot-ms", "-1"},
        {"--boot-ms"},
        {"--frobnicate"},
    };
    for (const QStringList& args : bad) {
        // Building the fixture must throw std::runtime_error when the simulator rejects its
        // options.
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
    // The trace lists the reset and the ping that ping_through sends; a ping sent during the boot
    // is missing from it. The default case requires the default boot to last beyond 100 ms, since
    // its ping must be lost. With --boot-ms 0 there is no boot, so the first ping is traced and
    // answered right after the indication.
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
            // The wait falls inside the boot, so the ping arrives while the device is still
            // booting.
            std::this_thread::sleep_for(std::chrono::milliseconds(c.ping_after_ms));
            wire.send(kPing);
        }
        EXPECT_EQ(wire.read_like(c.expected), hex(c.expected)) << c.name;
        // Once the boot has ended, the device answers again.
        EXPECT_EQ(wire.ping_through(), hex(kPingReply)) << c.name << ": listening again";
        EXPECT_EQ(sim.received_frames(), c.trace) << c.name;
    }
}
