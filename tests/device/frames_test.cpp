#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/frames.h"
#include "device/serial_link.h"
#include "scripted_pty.h"

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

std::unique_ptr<SerialLink> open_fast(const ScriptedPty& pty, int timeout_ms = 200) {
    PortSettings s;
    s.read_timeout_ms = timeout_ms;
    return open_serial_link(pty.path(), s);
}

const QByteArray kPing = hex("fe00210120");

}  // namespace

TEST(Frames, PingRequestBytesAndFcs) {
    EXPECT_EQ(request_finish(request_start(0x00, 0x21, 0x01)), kPing);
    EXPECT_EQ(fcs_calc("0261010500"), 0x67);
    EXPECT_EQ(fcs_calc("0561"), 0x64);
    EXPECT_EQ(fcs_calc(""), 0);
    EXPECT_EQ(frame_append(QByteArray(), "0021"), hex("2100"));
    EXPECT_EQ(frame_append(QByteArray(), "ABCD"), hex("cdab"));
}

TEST(Frames, ReplyChecks) {
    EXPECT_TRUE(reply_fcs_ok("026101050067"));
    EXPECT_FALSE(reply_fcs_ok("026101050066"));
    EXPECT_FALSE(reply_fcs_ok("056113"));  // stopped short: last byte taken as FCS
    EXPECT_FALSE(reply_fcs_ok("0561"));    // too short to check
    EXPECT_FALSE(reply_fcs_ok(""));
    EXPECT_EQ(reply_status("026101050067"), "05");
    EXPECT_EQ(reply_code("026101050067"), "610105");
}

TEST(Frames, ReadResponseOverPty) {
    ScriptedPty pty;
    auto port = open_fast(pty);
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Each case answers a ping (reply CMD0 0x61, CMD1 0x01).
    const Case cases[] = {
        {"plain reply",
         "fe0261010500"
         "67",
         "026101050067"},
        {"stray byte before the reply", "00fe026101050067", "026101050067"},
        {"unsolicited frame before the reply",
         "fe014580"
         "00"
         "c4"
         "fe026101050067",
         "026101050067"},
        {"late reply to another request first",
         "fe036108000000"
         "6a"
         "fe026101050067",
         "026101050067"},
        {"lone SOF", "fe", ""},
        {"silence", "", ""},
        {"reply stops short", "fe056101", "056101"},
        {"someone else's frame stops short", "fe056113", ""},
    };
    for (const Case& c : cases) {
        port->flush();
        pty.send(hex(c.input));
        send_request(*port, kPing);
        EXPECT_EQ(read_response(*port, kPing), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(pty.received(kPing.size()), kPing) << c.name;
    }

    // False starts before a whole reply: the search goes on at the byte after
    // each, so the reply behind them is taken.
    const QByteArray reply = hex("fe026101050067");
    struct Noise {
        const char* name;
        const char* before;
        const char* after;
    };
    const Noise noises[] = {
        {"stray SOF", "fe", ""},
        {"two stray SOFs", "fefe", ""},
        {"stray SOF and length", "fe05", ""},
        {"reply cut short", "fe056101", ""},
        {"other frame cut short", "fe0a4580", ""},
        // FE 05 and the eight bytes after it happen to pass as a frame of
        // another command; the reply inside them is still found.
        {"stray bytes that pass as a frame around the reply", "fe05", "fb"},
    };
    for (const Noise& n : noises) {
        port->flush();
        pty.send(hex(n.before) + reply + hex(n.after));
        send_request(*port, kPing);
        EXPECT_EQ(read_response(*port, kPing), "026101050067") << n.name;
        pty.received(kPing.size());
    }

    // A damaged reply is the reply: it is returned at once, not waited past.
    for (const char* after : {"", "fe026101050067"}) {
        port->flush();
        pty.send(hex("fe026101050066") + hex(after));
        send_request(*port, kPing);
        EXPECT_EQ(read_response(*port, kPing), "026101050066") << after;
        pty.received(kPing.size());
    }
}

TEST(Frames, TwoFramesWaitingAreReadInTurn) {
    ScriptedPty pty;
    auto port = open_fast(pty);
    pty.send(
        hex("fe0261010500"
            "67"
            "fe0161010061"));
    EXPECT_EQ(read_response(*port, kPing), "026101050067");
    EXPECT_EQ(read_response(*port, kPing), "0161010061");
    EXPECT_EQ(read_response(*port, kPing), "");
}

// Whatever a device sends, the reader returns either nothing or a frame that
// answers the request, and it never reads past what it was given.
TEST(Frames, RandomInputNeverYieldsAnotherCommandsReply) {
    ScriptedPty pty;
    auto port = open_fast(pty, 50);
    quint32 seed = 12345;
    QByteArray noise;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(static_cast<char>(seed >> 24));
    }
    pty.send(noise);
    for (int reads = 0; reads < 200; ++reads) {
        const QString reply = read_response(*port, kPing);
        if (reply.isEmpty()) {
            break;
        }
        EXPECT_EQ(reply.mid(2, 4), "6101") << reply.toStdString();
    }
    // The line is usable again afterwards.
    port->flush();
    pty.send(hex("fe0161010061"));
    EXPECT_EQ(read_response(*port, kPing), "0161010061");
}

// The reply has the read timeout to start, and from its start the read
// timeout again to arrive whole. A device script writes the reply's first
// bytes and its rest at set times after the request.
TEST(Frames, ReplyTimeoutCountsFromRequestAndFromReplyStart) {
    using std::chrono::milliseconds;
    constexpr int kTimeoutMs = 400;
    const QByteArray reply = hex("fe026101050067");
    struct Case {
        const char* name;
        int start_ms;  // first three bytes of the reply
        int rest_ms;   // the rest
        const char* expected;
    };
    const Case cases[] = {
        {"starts before the timeout and ends after it", 250, 500, "026101050067"},
        {"starts after the timeout", 550, 550, ""},
        {"rest comes more than a timeout after the start", 100, 650, "0261"},
    };
    for (const Case& c : cases) {
        ScriptedPty pty;
        auto port = open_fast(pty, kTimeoutMs);
        send_request(*port, kPing);
        std::thread device([&] {
            std::this_thread::sleep_for(milliseconds(c.start_ms));
            pty.send(reply.left(3));
            std::this_thread::sleep_for(milliseconds(c.rest_ms - c.start_ms));
            pty.send(reply.mid(3));
        });
        EXPECT_EQ(read_response(*port, kPing), QString::fromLatin1(c.expected)) << c.name;
        device.join();
    }
}
