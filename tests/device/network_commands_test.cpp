// The network commands against the simulated coordinator (the frames it
// receives, the lines each kind of reply gives) and the wait for the reset
// indication against scripted bytes.
#include <gtest/gtest.h>

#include "device/network_commands.h"
#include "device/serial_link.h"
#include "memory_log.h"
#include "scripted_pty.h"
#include "sim_fixture.h"

namespace {

// Whole frames the commands are expected to send, written in the same hex form that
// received_frames() reports, so they can be compared as strings.
const QString kCommissioning = "fe012f05042f";
const QString kReset = "fe0141000141";
const QString kStartup = "fe022540000067";

// A short read timeout keeps the no-reply cases quick. The reset test passes a longer one so the
// device has time to come back.
std::unique_ptr<SerialLink> open_fast(const QString& path, int timeout_ms = 300) {
    PortSettings s;
    s.read_timeout_ms = timeout_ms;
    return open_serial_link(path, s);
}

// faults are extra arguments for the simulator, and lines are the exact log lines the command is
// expected to write.
struct ReplyCase {
    const char* name;
    QStringList faults;
    QStringList lines;
};

}  // namespace

TEST(NetworkCommands, CommissioningSendsItsFrameAndReportsTheReply) {
    // A reply with a bad frame check and status 00 writes no line at all, but a refusal with a bad
    // frame check is still reported as a failure.
    const ReplyCase cases[] = {
        {"answered 00", {}, {"Success: Formed the Network"}},
        {"answered 01", {"--status", "2f05=01"}, {"Failure: Could not form the Network"}},
        {"no reply", {"--silent", "2f05"}, {"Failure: Could not form the Network"}},
        {"00 with a bad frame check", {"--bad-fcs", "2f05"}, {}},
        {"refused with a bad frame check",
         {"--status", "2f05=01", "--bad-fcs", "2f05"},
         {"Failure: Could not form the Network"}},
    };
    for (const ReplyCase& c : cases) {
        // Each case gets a fresh simulator, so received_frames() holds only the frames this one
        // command sent.
        SimFixture sim("form", QString(), c.faults);
        auto port = open_fast(sim.pty_path());
        MemoryLog log;
        app_cnf_bdb_start_commissioning(log, *port);
        EXPECT_EQ(log.lines, c.lines) << c.name;
        // Exactly one frame in every case, so a missing or damaged reply never makes the command
        // send itself again.
        EXPECT_EQ(sim.received_frames(), QStringList{kCommissioning}) << c.name;
    }
}

TEST(NetworkCommands, StartupSendsItsFrameAndReportsTheReply) {
    const ReplyCase cases[] = {
        {"answered 00", {}, {"Success: Reset the device"}},
        {"answered 01", {"--status", "2540=01"}, {"Failure: Did not reset the network"}},
        {"no reply", {"--silent", "2540"}, {"Failure: Did not reset the network"}},
        {"00 with a bad frame check", {"--bad-fcs", "2540"}, {}},
    };
    for (const ReplyCase& c : cases) {
        SimFixture sim("startup", QString(), c.faults);
        auto port = open_fast(sim.pty_path());
        MemoryLog log;
        zdo_startup_from_app(log, *port);
        EXPECT_EQ(log.lines, c.lines) << c.name;
        EXPECT_EQ(sim.received_frames(), QStringList{kStartup}) << c.name;
    }
}

TEST(NetworkCommands, ResetSendsItsFrameAndTheDeviceComesBackWithTheIndication) {
    SimFixture sim("reset");
    // 2000 ms, because the indication only comes after the simulated device has restarted, which
    // takes longer than an ordinary reply.
    auto port = open_fast(sim.pty_path(), 2000);
    // The reset must be sent before the wait starts, since the indication only follows the reset.
    sys_reset(*port);
    EXPECT_TRUE(wait_for_reset_indication(*port));
    EXPECT_EQ(sim.received_frames(), QStringList{kReset});
}

TEST(NetworkCommands, ResetIndicationIsFoundAmongOtherBytesAndOnlyWithAGoodFrameCheck) {
    struct Case {
        const char* name;
        QList<QByteArray> chunks;  // sent one after another
        bool comes;
    };
    const QByteArray indication = QByteArray::fromHex("fe064180020201020701c2");
    // This is the same frame as indication except for its last byte, the frame check, so only that
    // check can make the wait reject it.
    const QByteArray bad_indication = QByteArray::fromHex("fe064180020201020701c3");
    const QByteArray state_change = QByteArray::fromHex("fe0145c0098d");
    const Case cases[] = {
        {"alone", {indication}, true},
        {"in two parts", {indication.left(4), indication.mid(4)}, true},
        {"after noise and another frame",
         {QByteArray::fromHex("0033"), state_change, indication},
         true},
        {"after a false start byte", {QByteArray::fromHex("fe"), indication}, true},
        {"after a frame cut short", {QByteArray::fromHex("fe0c4180"), indication}, true},
        // The indication ends where the damaged frame before it says it
        // ends: it is taken for part of that frame's value.
        {"within a damaged frame", {QByteArray::fromHex("fe0a4180"), indication}, false},
        {"with a bad frame check", {bad_indication}, false},
        {"another frame only", {state_change}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        ScriptedPty pty;
        // The wait is capped at 400 ms, so the cases that expect no indication finish once that
        // timeout runs out.
        auto port = open_fast(pty.path(), 400);
        // All chunks are queued before the wait begins, so the wait has to find the indication in
        // bytes that are already buffered, including ones split across reads.
        for (const QByteArray& chunk : c.chunks) {
            pty.send(chunk);
        }
        EXPECT_EQ(wait_for_reset_indication(*port), c.comes) << c.name;
    }
}
