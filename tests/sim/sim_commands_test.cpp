/*
 * Drives the simulator with hand-built request frames over its pseudo-terminal and checks every
 * byte that comes back. The image holds OSAL items, multi-page entries and an item longer than one
 * reply can carry. The SimCommands fixture gives each test a fresh simulator and a Wire on its
 * terminal. play sends each Step's request and reads the expected bytes, then sends a ping whose
 * lone reply shows nothing else was pending, and compares the simulator's received-frame trace
 * with what was sent. The image rows read at the end show what the writes left in memory.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "device/serial_link.h"
#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

// The group table's wire bytes are 0, 1, 2, ... so a cut read is easy to check.
QByteArray long_item_wire() {
    QByteArray b;
    // 0x142 bytes is more than one 0xF7-byte read, so a second read from offset 0xF7 is needed;
    // the values wrap after 0xFF, so byte 0x100 is 0 again.
    for (int i = 0; i < 0x142; ++i) {
        b.append(char(i & 0xFF));
    }
    return b;
}

// A multi-page entry of the largest length, 0xFF bytes: 0, 1, 2, ... on the wire.
QByteArray long_entry_wire() {
    // Bytes 0 to 0xFE; a read from offset 0xF7 leaves 0xFF - 0xF7 = 8 of them.
    return long_item_wire().left(0xFF);
}

// A whole frame around CMD0 CMD1 given as hex and DATA given as bytes.
QByteArray frame_with(const char* head_hex, const QByteArray& data) {
    // The data goes in as hex so that head and data form one hex string for frame.
    return frame((QByteArray(head_hex) + data.toHex()).constData());
}

QByteArray reversed(QByteArray b) {
    std::reverse(b.begin(), b.end());
    return b;
}

QByteArray test_image() {
    // Rows hold values in the reverse of wire order, as the reads show: nib stored as 0a0b0c0d
    // comes back as 0d0c0b0a. OSAL rows have four fields and multi-page rows six; item 0x0009 sits
    // under system id 0x02 so that lookups under the wrong system id can be checked.
    return "NV Region : Item ID : Sys ID : Sub ID : Length : Data\n"
           "nib         : 0x0021 : 0x04 : 0a0b0c0d\n"
           "pan_id      : 0x0083 : 0x02 : 1a2b\n"
           "group_table : 0x0042 : 0x0142 : " +
           reversed(long_item_wire()).toHex() +
           "\n"
           "tc    : 0x0004 : 0x01 : 0x0000 : 0x03 : 112233\n"
           "tc    : 0x0004 : 0x01 : 0x0001 : 0x03 : 445566\n"
           "other : 0x0009 : 0x02 : 0x0000 : 0x05 : 0102030405\n"
           "big   : 0x0005 : 0x01 : 0x0000 : 0xFF : " +
           reversed(long_entry_wire()).toHex() + "\n";
}

struct Step {
    const char* name;
    QByteArray request;
    QByteArray expected;  // every byte that comes back, in order
};

QByteArray frames(std::initializer_list<const char*> bodies) {
    QByteArray out;
    for (const char* b : bodies) {
        out.append(frame(b));
    }
    return out;
}

class SimCommands : public ::testing::Test {
protected:
    // Runs before each test, so a write in one test is never seen by another.
    void SetUp() override {
        image_ = write_file(dir_, "test.img", test_image());
        sim_ = std::make_unique<SimFixture>("cmd", image_);
        wire_ = std::make_unique<Wire>(sim_->pty_path());
    }

    // Plays the steps in order against one simulator, then checks that nothing
    // further was sent and that every request was traced.
    void play(const std::vector<Step>& steps) {
        QStringList sent;
        for (const Step& s : steps) {
            wire_->send(s.request);
            sent.append(hex(s.request));
            EXPECT_EQ(wire_->read_like(s.expected), hex(s.expected)) << s.name;
        }
        // Any stray reply still queued would arrive ahead of the ping's reply and break this
        // equality.
        EXPECT_EQ(wire_->ping_through(), hex(kPingReply)) << "nothing else was sent";
        sent.append(hex(kPing));
        // The trace must hold every request and then the ping, in order, with nothing more.
        EXPECT_EQ(sim_->received_frames(), sent);
    }

    // Declared first so it is destroyed last: the wire and the simulator are gone before the
    // directory holding the image is removed.
    QTemporaryDir dir_;
    QString image_;
    std::unique_ptr<SimFixture> sim_;
    std::unique_ptr<Wire> wire_;
};

}  // namespace

TEST_F(SimCommands, OsalItems) {
    // LEN 0xF9 = 249 counts the status byte, the length byte and 0xF7 (247) bytes of data.
    QByteArray cut_reply = QByteArray::fromHex("f9 61 08 00 f7") + long_item_wire().left(0xF7);
    // The check byte is the XOR of LEN, both command bytes and the data; the 0xFE start byte added
    // below stays out of it.
    unsigned char fcs = 0;
    for (char b : cut_reply) {
        fcs ^= static_cast<unsigned char>(b);
    }
    cut_reply = QByteArray(1, char(0xFE)) + cut_reply + QByteArray(1, char(fcs));
    const QByteArray tail = long_item_wire().mid(0xF7);  // 0x4B bytes
    // Offset 0xF7 is index 0 of the tail, so aabb replaces its first two bytes; offset 0xFF is
    // index 8, so 0x43 bytes of 0x77 fill indices 8 to 0x4A, up to the item's end at 0x142.
    QByteArray written_tail = tail;
    written_tail.replace(0, 2, QByteArray::fromHex("aabb"));
    written_tail.replace(8, 0x43, QByteArray(0x43, '\x77'));

    // Item ids and lengths travel low byte first: 2100 is item 0x0021, and the reply 4201 is
    // length 0x0142. A failed request gets a status and no value: 02 for a read of a missing item,
    // 0a for a write to one, 0c for a write past the end. Init answers 09 when it creates the
    // item, and 00 when the item exists, leaving the item unchanged even though the request names
    // length 0x0074.
    play({
        {"length", frame("2113 2100"), frame("6113 0400")},
        {"length above 255, low byte first", frame("2113 4200"), frame("6113 4201")},
        {"length of a missing item", frame("2113 9900"), frame("6113 0000")},
        {"read, in the device's byte order", frame("2108 2100 00"), frame("6108 00 04 0d0c0b0a")},
        {"read of a long item is cut to 0xF7 bytes", frame("2108 4200 00"), cut_reply},
        {"read of a long item from offset 0xF7 gives the rest", frame("2108 4200 f7"),
         frame_with("6108 00 4b", tail)},
        {"write at an offset", frame("2109 4200 f7 02 aabb"), frame("6109 00")},
        {"write that ends at the item's end",
         frame_with("2109 4200 ff 43", QByteArray(0x43, '\x77')), frame("6109 00")},
        {"write one byte past the item's end", frame_with("2109 4200 ff 44", QByteArray(0x44, 0)),
         frame("6109 0c")},
        {"read back from the offset", frame("2108 4200 f7"),
         frame_with("6108 00 4b", written_tail)},
        {"read of a missing item", frame("2108 9900 00"), frame("6108 02")},
        {"write", frame("2109 8300 00 02 cdab"), frame("6109 00")},
        {"read back the write", frame("2108 8300 00"), frame("6108 00 02 cdab")},
        {"write past the end", frame("2109 8300 01 02 0102"), frame("6109 0c")},
        {"write to a missing item", frame("2109 9900 00 01 ff"), frame("6109 0a")},
        {"init of an existing item", frame("2107 2100 7400 00"), frame("6107 00")},
        {"existing item unchanged by init", frame("2108 2100 00"), frame("6108 00 04 0d0c0b0a")},
        {"init creates a missing item", frame("2107 5000 0300 00"), frame("6107 09")},
        {"created item is zero-filled", frame("2108 5000 00"), frame("6108 00 03 000000")},
        {"created item has its length", frame("2113 5000"), frame("6113 0300")},
    });

    // Rows join fields with '|' and store values reversed, so cdab on the wire is stored as abcd;
    // the item that init created is named item_0050.
    const QStringList rows = image_rows(sim_->memory());
    EXPECT_TRUE(rows.contains("pan_id|0x0083|0x02|abcd")) << rows.join("\n").toStdString();
    EXPECT_TRUE(rows.contains("nib|0x0021|0x04|0a0b0c0d"));
    EXPECT_TRUE(rows.contains("item_0050|0x0050|0x03|000000"));
}

TEST_F(SimCommands, MultiPageEntries) {
    // Requests give the system id, then item and sub id low byte first; a read adds a two-byte
    // offset and a one-byte length. Lengths come back as four bytes, low byte first, and as zero
    // for an entry that is missing or under another system id.
    play({
        {"entry length, four bytes", frame("2132 01 0400 0000"), frame("6132 03000000")},
        {"no length from an entry under another system id", frame("2132 01 0900 0000"),
         frame("6132 00000000")},
        {"length under the system id named", frame("2132 02 0900 0000"), frame("6132 05000000")},
        {"length of a missing entry", frame("2132 01 0400 0700"), frame("6132 00000000")},
        {"length of the longest entry", frame("2132 01 0500 0000"), frame("6132 ff000000")},
        {"read of the longest entry is cut to 0xF7 bytes", frame("2133 01 0500 0000 0000 ff"),
         frame_with("6133 00 f7", long_entry_wire().left(0xF7))},
        {"read of the longest entry from offset 0xF7 gives the rest",
         frame("2133 01 0500 0000 f700 ff"), frame_with("6133 00 08", long_entry_wire().mid(0xF7))},
        {"read", frame("2133 01 0400 0100 0000 03"), frame("6133 00 03 665544")},
        {"read under the entry's system id", frame("2133 02 0900 0000 0000 05"),
         frame("6133 00 05 0504030201")},
        {"read under another system id", frame("2133 01 0900 0000 0000 05"), frame("6133 0a")},
        {"read of fewer bytes than the entry holds", frame("2133 01 0400 0100 0000 02"),
         frame("6133 00 02 6655")},
        {"read from an offset stops at the end", frame("2133 01 0400 0100 0100 03"),
         frame("6133 00 02 5544")},
        {"update", frame("2135 01 0400 0000 03 ccbbaa"), frame("6135 00")},
        {"read back the update", frame("2133 01 0400 0000 0000 03"), frame("6133 00 03 ccbbaa")},
        {"update longer than the entry", frame("2135 01 0400 0000 04 01020304"), frame("6135 0c")},
        {"update of a missing entry", frame("2135 01 0400 0500 01 ff"), frame("6135 0a")},
    });

    // The update ccbbaa on the wire is stored reversed as aabbcc, and the other entry of the same
    // item stays as it was.
    const QStringList rows = image_rows(sim_->memory());
    EXPECT_TRUE(rows.contains("tc|0x0004|0x01|0x0000|0x03|aabbcc"))
        << rows.join("\n").toStdString();
    EXPECT_TRUE(rows.contains("tc|0x0004|0x01|0x0001|0x03|445566"));
}

TEST_F(SimCommands, NetworkCommandsAndTheirIndications) {
    // Some requests bring further frames after their reply, in a fixed order; the reset brings no
    // reply frame, only its indication.
    play({
        {"ping", kPing, kPingReply},
        {"commissioning, then state change and commissioning notification", frame("2f05 04"),
         frames({"6f05 00", "45c0 09", "4f80 000400"})},
        {"reset: no reply, a reset indication of its own", frame("4100 01"),
         frame("4180 020201020701")},
        {"start-up, then state change", frame("2540 0000"), frames({"6540 00", "45c0 09"})},
    });
}

// Input the device cannot use gets no reply, and the next request is answered
// as if nothing had happened.
TEST_F(SimCommands, BadInputGetsNoReply) {
    struct Case {
        const char* name;
        QByteArray input;
        int good_frames_inside = 0;  // requests hidden in the input that are answered
    };
    // Each input is followed by a ping whose reply, read on its own, shows the input drew no
    // answer and the parser is back in step.
    const Case cases[] = {
        {"bytes without a start of frame", QByteArray::fromHex("0011223344")},
        {"wrong FCS", QByteArray::fromHex("fe00210121")},
        {"lone start of frame", QByteArray::fromHex("fe")},
        {"request cut short", frame("2108 2100 00").left(6)},
        {"LEN larger than what follows", QByteArray::fromHex("feff2108") + QByteArray(40, '\x11')},
        {"LEN 255 with a whole frame of garbage",
         QByteArray::fromHex("feff2108") + QByteArray(255, '\x33') + QByteArray(1, '\x00')},
        {"write whose length field disagrees with LEN", frame("2109 8300 00 05 0a0b")},
        {"ping carrying data", frame("2101 00")},
        {"read missing its offset", frame("2108 2100")},
        {"unknown command", frame("21ff 0102")},
        {"broken frame in front of a good one", QByteArray::fromHex("fe05") + kPing, 1},
    };
    for (const Case& c : cases) {
        wire_->send(c.input);
        // Only the last case hides a good frame: the simulator must find kPing after the broken
        // two-byte start and answer it.
        for (int i = 0; i < c.good_frames_inside; ++i) {
            EXPECT_EQ(wire_->read_like(kPingReply), hex(kPingReply)) << c.name;
        }
        EXPECT_EQ(wire_->ping_through(), hex(kPingReply)) << c.name;
    }

    // A burst of random bytes, start-of-frame bytes among them: whatever it
    // happens to hold, the simulator is still answering afterwards.
    QRandomGenerator rng(7);
    // The fixed seed makes the noise the same on every run.
    QByteArray noise(4096, '\0');
    for (char& b : noise) {
        b = char(rng.bounded(256));
    }
    wire_->send(noise);
    // Frames the noise happens to hold may draw replies ahead of the first ping, so only the end
    // of what comes back is checked; the second ping shows the simulator is still answering.
    EXPECT_TRUE(wire_->ping_through().endsWith(hex(kPingReply)));
    EXPECT_TRUE(wire_->ping_through().endsWith(hex(kPingReply)));
}
