// Requests that expect no reply and frames the device sends by itself: what
// they do to a link's count of requests without a reply.
#include <gtest/gtest.h>

#include "device/exchange.h"
#include "device/frames.h"
#include "device/port_discovery.h"
#include "scripted_pty.h"
#include "sim_fixture.h"

namespace {

constexpr int kTimeoutMs = 200;

// A whole frame from CMD0, CMD1 and DATA in hex.
QByteArray frame(const char* body_hex) {
    const QByteArray body = QByteArray::fromHex(body_hex);
    QByteArray f(1, char(0xFE));
    f.append(char(body.size() - 2));
    f.append(body);
    unsigned char fcs = 0;
    for (int i = 1; i < f.size(); ++i) {
        fcs ^= static_cast<unsigned char>(f[i]);
    }
    f.append(char(fcs));
    return f;
}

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

// Requests without a reply neither add to the count of requests without a
// reply nor start it again.
TEST(Exchange, RequestsWithoutReplyAreNotCounted) {
    SimFixture sim("quiet", QString(), {"--silent", "2108"});
    auto port = open_link(sim.pty_path());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(send_without_reply(*port, kUnknown));
    }
    EXPECT_EQ(send_and_read(*port, kReadNib), "");
    EXPECT_EQ(send_and_read(*port, kReadNib), "");
    EXPECT_TRUE(send_without_reply(*port, kUnknown));  // after a barrier
    EXPECT_THROW(send_and_read(*port, kReadNib), NoReplyError);
    const QString unknown = hex(kUnknown);
    const QString read = hex(kReadNib);
    const QString ping = hex(ping_request());
    EXPECT_EQ(sim.received_frames(), QStringList({unknown, unknown, unknown, unknown, read, ping,
                                                  read, ping, unknown, read}));
}

// On a link in doubt nothing is sent unless the device answers the barrier.
TEST(Exchange, FailedBarrierSendsNothing) {
    SimFixture sim("gone", QString(), {"--silent", "2108", "--silent", "2101"});
    auto port = open_link(sim.pty_path());
    EXPECT_EQ(send_and_read(*port, kReadNib), "");
    EXPECT_FALSE(send_without_reply(*port, kReset));
    EXPECT_THROW(send_without_reply(*port, kReset), NoReplyError);
    const QString ping = hex(ping_request());
    EXPECT_EQ(sim.received_frames(), QStringList({hex(kReadNib), ping, ping}));
}
