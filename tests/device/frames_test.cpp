#include <gtest/gtest.h>

#include <QElapsedTimer>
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
        // 05 ^ 61 ^ 01 is 65: the frame check of the bytes that came would pass.
        {"reply stops short where its last byte passes as the FCS", "fe05610165", ""},
        {"someone else's frame stops short", "fe056113", ""},
        // A whole reply with a wrong FCS whose value holds a good reply: the
        // damaged reply is returned, never the frame inside it.
        {"damaged reply holding a frame", "fe096101fe026101050067000068",
         "096101fe02610105006700006"
         "8"},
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

// 4 KB of random input in which the replies to a ping are hidden among stray
// bytes and whole frames of other commands (many of them sharing the reply's
// CMD0 or its CMD1), whose data bytes may look like a start of frame. The reader must return
// exactly the hidden replies, in order, each whole and nothing after it, and then nothing.
TEST(Frames, RandomInputNeverYieldsAnotherCommandsReply) {
    quint32 seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(below));
    };
    const auto frame = [&next](int cmd0, int cmd1) {
        QByteArray f = request_start(next(24), cmd0, cmd1);
        for (int i = 0; i < static_cast<unsigned char>(f[1]); ++i) {
            f.append(static_cast<char>(next(256)));
        }
        return request_finish(f);
    };
    QByteArray input;
    QStringList replies;
    int frames = 0;
    while (input.size() < 4096) {
        switch (next(4)) {
            case 0:  // stray bytes, none of them a start of frame
                for (int n = next(40); n > 0; --n) {
                    const char b = static_cast<char>(next(256));
                    input.append(static_cast<unsigned char>(b) == kSof ? '\x00' : b);
                }
                break;
            case 1: {  // another command's frame
                int cmd0 = next(256);
                const int cmd1 = next(256);
                if (cmd0 == 0x61 && cmd1 == 0x01) {
                    cmd0 = 0x41;
                }
                input.append(frame(cmd0, cmd1));
                ++frames;
                break;
            }
            case 2: {  // a near miss: the reply's CMD0 with another CMD1, or its CMD1
                       // with another CMD0
                const int other = 0x02 + next(250);
                input.append(next(2) == 0 ? frame(0x61, other) : frame(other, 0x01));
                ++frames;
                break;
            }
            default: {  // a reply to the ping
                const QByteArray reply = frame(0x61, 0x01);
                replies.append(QString::fromLatin1(reply.mid(1).toHex()));
                input.append(reply);
                ++frames;
                break;
            }
        }
    }
    ASSERT_GE(replies.size(), 20);
    ASSERT_GT(input.count(static_cast<char>(kSof)), frames) << "no start-of-frame byte in a frame";

    ScriptedPty pty;
    auto port = open_fast(pty);
    pty.send(input);
    for (const QString& expected : replies) {
        ASSERT_EQ(read_response(*port, kPing), expected);
    }
    EXPECT_EQ(read_response(*port, kPing), "");
    // Nothing of the input is left over for the next exchange.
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

// A false start is given up as soon as the bytes behind it show it false:
// noise before a reply that is already in costs none of the read timeout.
// (The wait is long so that only waiting for it could come near the bound.)
TEST(Frames, NoiseBeforeAReplyCostsNoTimeout) {
    constexpr int kTimeoutMs = 3000;
    for (const char* noise : {"fe", "fefe", "fe05", "fe0a4580", "00fe"}) {
        ScriptedPty pty;
        auto port = open_fast(pty, kTimeoutMs);
        pty.send(hex(noise) + hex("fe026101050067"));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(read_response(*port, kPing), "026101050067") << noise;
        EXPECT_LT(clock.elapsed(), kTimeoutMs / 2) << noise;
    }
}
