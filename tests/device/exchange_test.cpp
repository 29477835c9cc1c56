// Requests that expect no reply and frames the device sends by itself: what
// they do to a link's count of requests without a reply.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/port_discovery.h"
#include "scripted_pty.h"
#include "sim_fixture.h"
#include "wire_frame.h"

namespace {

constexpr int kTimeoutMs = 200;

QString hex(const QByteArray& b) {
    return QString::fromLatin1(b.toHex());
}

std::unique_ptr<SerialLink> open_link(const QString& path) {
    PortSettings s;
    s.read_timeout_ms = kTimeoutMs;
    return open_serial_link(path, s);
}

const QByteArray kReset = frame("4100 01");
const QByteArray kReadNib = frame("2108 2100 00");
// A request the device does not know, so it never answers.
const QByteArray kUnknown = frame("21ff 01");

}  // namespace

// The reset request expects no reply; the device boots and then announces
// itself, which the caller waits for.
TEST(Exchange, ResetThenWaitForTheResetIndication) {
    SimFixture sim("reset", QString(), {"--boot-ms", "150"});
    auto port = open_link(sim.pty_path());
    EXPECT_TRUE(send_without_reply(*port, kReset));
    const QString indication = wait_for_frame(*port, 0x41, 0x80, 2000);
    EXPECT_EQ(indication, hex(frame("4180 020201020701")).mid(2));
    EXPECT_EQ(sys_ping(*port), 1);
    EXPECT_EQ(sim.received_frames(), QStringList({hex(kReset), hex(ping_request())}));
}

TEST(Exchange, WaitForFramePassesOverOtherFramesAndTimesOut) {
    ScriptedPty pty;
    auto port = open_link(pty.path());
    pty.send(frame("45c0 09") + QByteArray::fromHex("00fe") + frame("4180 0202"));
    EXPECT_EQ(wait_for_frame(*port, 0x41, 0x80, 500), hex(frame("4180 0202")).mid(2));

    pty.send(frame("45c0 09") + frame("4180 0202").left(4));
    EXPECT_EQ(wait_for_frame(*port, 0x41, 0x80, 300), "");
    EXPECT_TRUE(pty.received(0, 50).isEmpty()) << "nothing was sent";
}

// Requests that expect no reply neither add to the count of pings without a
// reply nor start it again; a device that answers the barrier ping is never
// given up, whatever it leaves unanswered.
TEST(Exchange, ADeviceThatAnswersThePingIsNeverLost) {
    SimFixture sim("quiet", QString(), {"--silent", "2108"});
    auto port = open_link(sim.pty_path());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(send_without_reply(*port, kUnknown));
    }
    for (int i = 0; i < 4; ++i) {
        const Exchange got = send_and_read(*port, kReadNib);
        EXPECT_EQ(got.reply, "");
        EXPECT_FALSE(got.usable);
        EXPECT_EQ(got.serial, static_cast<quint64>(i + 3));
    }
    EXPECT_TRUE(send_without_reply(*port, kUnknown));  // after a barrier
    EXPECT_EQ(sys_ping(*port), 1);
    const QString unknown = hex(kUnknown);
    const QString read = hex(kReadNib);
    const QString ping = hex(ping_request());
    EXPECT_EQ(sim.received_frames(), QStringList({unknown, unknown, read, ping, read, ping, read,
                                                  ping, read, ping, unknown, ping}));
}

// On a link in doubt nothing is sent unless the device answers the barrier;
// the third unanswered ping in a row gives the device up.
TEST(Exchange, FailedBarrierSendsNothing) {
    SimFixture sim("gone", QString(), {"--silent", "2108", "--silent", "2101"});
    auto port = open_link(sim.pty_path());
    EXPECT_EQ(send_and_read(*port, kReadNib).reply, "");
    EXPECT_FALSE(send_without_reply(*port, kReset));
    EXPECT_EQ(send_and_read(*port, kReadNib).serial, 0u) << "not sent";
    EXPECT_THROW(send_without_reply(*port, kReset), NoReplyError);
    const QString ping = hex(ping_request());
    EXPECT_EQ(sim.received_frames(), QStringList({hex(kReadNib), ping, ping, ping}));
}

// A request without a usable reply is sent once more after the barrier when
// it is safe to repeat, so a one-off fault heals; sent once, it fails.
TEST(Exchange, ASecondAttemptHealsAOneOffFault) {
    const char* const faults[][2] = {
        {"--silent", "2108@1"}, {"--bad-fcs", "2108@1"}, {"--short", "2108@1=5"}};
    for (const auto& fault : faults) {
        SimFixture sim("once", QString(), {fault[0], fault[1]});
        auto port = open_link(sim.pty_path());
        const Exchange got = send_and_read(*port, kReadNib, Attempts::Twice);
        EXPECT_TRUE(got.usable) << fault[0];
        EXPECT_EQ(got.serial, 2u) << fault[0];
        EXPECT_EQ(sim.received_frames(),
                  QStringList({hex(kReadNib), hex(ping_request()), hex(kReadNib)}))
            << fault[0];

        SimFixture again("again", QString(), {fault[0], fault[1]});
        auto second = open_link(again.pty_path());
        EXPECT_FALSE(send_and_read(*second, kReadNib).usable) << fault[0];
    }
}

// A second frame answering one request, after the reply or before it, makes
// that request doubted once the link is settled. When the second frame came
// only after the next request of the same command was sent, that request took
// it for its own reply, and is doubted too; a request that got its own reply
// is doubted only for company. Without a second frame, nothing is doubted.
TEST(Exchange, ASecondReplyMakesItsRequestDoubted) {
    QTemporaryDir dir;
    const QString image = dir.filePath("two.img");
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nib : 0x0021 : 0x02 : 0a0b\npan : 0x0083 : 0x02 : 1a2b\n");
    f.close();
    const QByteArray read_pan = frame("2108 8300 00");
    const QString pan_reply = hex(frame("6108 00 02 2b1a")).mid(2);
    struct Case {
        const char* name;
        QStringList faults;
        bool doubted;
    };
    const Case cases[] = {
        {"clean", {}, false},
        {"reply sent twice", {"--duplicate", "2108/0021"}, true},
        // A frame with the reply's command bytes before the real reply.
        {"foreign frame of the same command first",
         {"--unsolicited", "2108/0021=6108000201ff"},
         true},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 3; ++run) {
            SimFixture sim("twice", image, c.faults);
            auto port = open_link(sim.pty_path());
            const Exchange first = send_and_read(*port, kReadNib);
            const Exchange second = send_and_read(*port, read_pan);
            ASSERT_TRUE(first.usable && second.usable) << c.name;
            EXPECT_TRUE(settle(*port)) << c.name;
            EXPECT_EQ(is_doubted(*port, first.serial), c.doubted) << c.name;
            if (second.reply != pan_reply) {
                EXPECT_TRUE(is_doubted(*port, second.serial)) << c.name << ": took another reply";
            }
            if (!c.doubted) {
                EXPECT_FALSE(is_doubted(*port, second.serial)) << c.name;
            }
        }

        // The same when the doubted request was the last before settling.
        SimFixture last("last", image, c.faults);
        auto link = open_link(last.pty_path());
        const Exchange only = send_and_read(*link, kReadNib);
        EXPECT_TRUE(settle(*link)) << c.name;
        EXPECT_EQ(is_doubted(*link, only.serial), c.doubted) << c.name;
    }
}

// A late reply is its own request's: it doubts neither that request (which
// failed) nor the one before it.
TEST(Exchange, ALateReplyDoubtsNothing) {
    const QByteArray read_pan = frame("2108 8300 00");
    SimFixture sim("late", QString(), {"--late", "2108/0083=300"});
    auto port = open_link(sim.pty_path());
    const Exchange first = send_and_read(*port, kReadNib);
    const Exchange late = send_and_read(*port, read_pan);
    EXPECT_FALSE(late.usable);
    EXPECT_TRUE(settle(*port));
    EXPECT_FALSE(is_doubted(*port, first.serial));
    EXPECT_FALSE(is_doubted(*port, late.serial));
}

// A device that sends a reply twice and stalls for a while after the first
// byte of the second: the drain's short wait for a frame's head runs out, and
// the rest of the frame comes later. Its start is kept for the next read, so
// the frame is still seen as a second reply, whether a settling ping or the
// next request (another command) follows.
TEST(Exchange, ASecondReplyThatStallsAfterItsFirstByteIsStillSeen) {
    const QByteArray nib_reply = frame("6108 00 04 0a0b0c0d");
    // The pan item's length: another command than the read.
    const QByteArray pan_length = frame("2113 8300");
    const QByteArray pan_length_reply = frame("6113 0200");
    const QByteArray ping_reply = frame("6101 00");
    for (const bool next_request : {false, true}) {
        ScriptedPty pty;
        auto port = open_link(pty.path());
        std::thread device([&] {
            // Waits until the tool has written `request`.
            QByteArray taken;
            const auto wait_for_request = [&](const QByteArray& request) {
                while (!taken.contains(request)) {
                    taken += pty.received(1, 1000);
                }
            };
            wait_for_request(kReadNib);
            pty.send(nib_reply + nib_reply.left(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            pty.send(nib_reply.mid(1));
            if (next_request) {
                wait_for_request(pan_length);
                pty.send(pan_length_reply);
            }
            wait_for_request(ping_request());
            pty.send(ping_reply);
        });
        const Exchange first = send_and_read(*port, kReadNib);
        Exchange second;
        if (next_request) {
            second = send_and_read(*port, pan_length);
        }
        const bool settled = settle(*port);
        device.join();
        EXPECT_TRUE(first.usable && settled) << next_request;
        EXPECT_TRUE(is_doubted(*port, first.serial)) << next_request;
        if (next_request) {
            EXPECT_TRUE(second.usable);
            EXPECT_EQ(second.reply, hex(pan_length_reply).mid(2));
        }
    }
}
