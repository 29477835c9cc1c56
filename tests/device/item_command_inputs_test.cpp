// Item commands given texts they cannot turn into exact request bytes, values
// at the limits of one frame, and replies that only a scripted device sends.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "device/multi_page_commands.h"
#include "device/nv_values.h"
#include "device/osal_commands.h"
#include "device/serial_link.h"
#include "files/content_rows.h"
#include "memory_log.h"
#include "scripted_pty.h"
#include "wire_frame.h"

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

// One scripted device with an open port and an empty content file.
struct Bench {
    // The 200 ms read timeout keeps cases that get no reply short, and the content buffer is
    // opened empty so each case can check that no row was written.
    Bench() {
        PortSettings s;
        s.read_timeout_ms = 200;
        port = open_serial_link(pty.path(), s);
        content.open(QIODevice::WriteOnly);
    }
    // Holds the scripted device: send() queues a reply for the command to read, and received()
    // returns every byte the command sent.
    ScriptedPty pty;
    std::unique_ptr<SerialLink> port;
    MemoryLog log;
    QBuffer content;
};

// Turns a bool result into text, so cases whose commands return bool and cases that return text
// can share one QString result column.
QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Repeats a two-digit pair once per byte. For example, digits(0x1F7, "ab") gives 0x1F7 bytes,
// which is 1006 hex digits.
QString digits(int bytes, const char* pair) {
    return QString::fromLatin1(pair).repeated(bytes);
}

}  // namespace

// read_hex_field returns an empty problem text on success. It accepts a 0x or 0X prefix or none,
// and leading zeros past the field's width. It rejects blanks, signs and an empty digit run.
TEST(NvValues, FieldsAndByteOrder) {
    struct Case {
        const char* text;
        unsigned max;
        const char* problem;
        unsigned value;
    };
    // The twenty-digit case is too wide for 64 bits. It must still be reported as beyond the
    // field's limit, not wrapped into a small value or called "not hex".
    const Case cases[] = {
        {"0x0021", 0xFFFF, "", 0x21},
        {"0X00aB", 0xFFFF, "", 0xAB},
        {"0021", 0xFFFF, "", 0x21},
        {"0x000000FFFF", 0xFFFF, "", 0xFFFF},
        {"0x10000", 0xFFFF, "id is beyond 0xFFFF", 0},
        {"0x100", 0xFF, "id is beyond 0xFF", 0},
        {"0xFFFFFFFFFFFFFFFFFFFF", 0xFFFF, "id is beyond 0xFFFF", 0},
        {"0x", 0xFFFF, "id is not hex digits", 0},
        {"", 0xFFFF, "id is not hex digits", 0},
        {"0x00G1", 0xFFFF, "id is not hex digits", 0},
        {" 0x0021", 0xFFFF, "id is not hex digits", 0},
        {"-0x1", 0xFFFF, "id is not hex digits", 0},
    };
    for (const Case& c : cases) {
        unsigned value = 0;
        EXPECT_EQ(read_hex_field("id", c.text, c.max, value), c.problem) << c.text;
        // The output value is checked only on success; nothing is asserted about it when a problem
        // is returned.
        if (QString(c.problem).isEmpty()) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Value texts take no 0x prefix and need an even count of digits. The empty text is accepted
    // and gives no bytes.
    EXPECT_EQ(value_text_problem(""), "");
    EXPECT_EQ(value_text_problem("0A1b"), "");
    EXPECT_EQ(value_text_problem("0a1"), "value has an odd number of hex digits");
    EXPECT_EQ(value_text_problem("0x1b"), "value is not hex digits");
    // Pairs go to the device in reverse order, so the last pair comes first: "0a1B" becomes the
    // bytes 1b 0a.
    EXPECT_EQ(value_to_device_bytes("0a1B"), hex("1b0a"));
    EXPECT_EQ(value_to_device_bytes(""), QByteArray());
    // Whole pairs are reversed, not single digits: "0a0b0c" becomes "0c0b0a", not "c0b0a0".
    EXPECT_EQ(reverse_hex_pairs("0a0b0c"), "0c0b0a");
    EXPECT_EQ(reverse_hex_pairs(""), "");
}

// Nothing reaches the device when a text cannot become exact bytes; the
// commands that log say why in one line.
TEST(ItemCommandInputs, UnusableTextsSendNothing) {
    using Call = std::function<QString(Bench&)>;
    // result is the command's return value as text; lines are the exact log lines expected, which
    // are empty for commands that do not log.
    struct Case {
        const char* name;
        Call call;
        QString result;
        QStringList lines;
    };
    // The length is kept lower case on purpose. On item 0x0042 a lower-case 0xf7 shortens the
    // write, and the case below shows the value must still hold all 247 bytes before that applies.
    const QString f7 = QStringLiteral("0xf7");
    const Case cases[] = {
        {"OSAL read, letter in the item id",
         [](Bench& b) {
             // The read's return value is not checked; the case is judged by its log line, the
             // silent port and the empty content.
             sys_osal_nv_read(b.log, *b.port, "NIB", "0x00G1", b.content, 3, false);
             return QString();
         },
         "",
         {"Failure: Could not read NIB (item id is not hex digits)"}},
        {"OSAL read, item id beyond 16 bits",
         [](Bench& b) {
             sys_osal_nv_read(b.log, *b.port, "NIB", "0x10021", b.content, 3, false);
             return QString();
         },
         "",
         {"Failure: Could not read NIB (item id is beyond 0xFFFF)"}},
        {"OSAL write, letter in the value",
         [](Bench& b) {
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x0021", "0x02", "0a1g"));
         },
         "false",
         {"Failure: Could not write to: NIB (value is not hex digits)"}},
        {"OSAL write, odd number of digits",
         [](Bench& b) {
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x0021", "0x02", "0a1"));
         },
         "false",
         {"Failure: Could not write to: NIB (value has an odd number of hex digits)"}},
        {"OSAL write, length not hex",
         [](Bench& b) {
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x0021", "0x0g", "0a1b"));
         },
         "false",
         {"Failure: Could not write to: NIB (length is not hex digits)"}},
        // Pieces go at offsets of one byte: 0, 0xFB and 0x1F6 is too far.
        {"OSAL write, longer than writes at offsets reach",
         [](Bench& b) {
             return flag(
                 sys_osal_nv_write(b.log, *b.port, "NIB", "0x0021", "0x1f7", digits(0x1F7, "ab")));
         },
         "false",
         {"Failure: Could not write to: NIB (length 0x1f7 reaches past what writes at offsets "
          "reach)"}},
        {"OSAL write, value shorter than its length",
         [](Bench& b) {
             // "0a1b" holds 2 bytes against the stated length of 3. The message gives the byte
             // count in decimal and the length as it was typed.
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x0021", "0x03", "0a1b"));
         },
         "false",
         {"Failure: Could not write to: NIB (value has 2 bytes, length is 0x03)"}},
        {"OSAL write, 0xf7 with a value that is not 247 bytes",
         [f7](Bench& b) {
             // 246 bytes against 0xf7 (247): the length check comes first and sends nothing, even
             // for the item and length text that would shorten the write.
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x0042", f7, digits(246, "01")));
         },
         "false",
         {"Failure: Could not write to: NIB (value has 246 bytes, length is 0xf7)"}},
        {"OSAL write, blank in the item id",
         [](Bench& b) {
             // A blank inside the digits is rejected, just as a leading blank is in
             // read_hex_field.
             return flag(sys_osal_nv_write(b.log, *b.port, "NIB", "0x 21", "0x01", "0a"));
         },
         "false",
         {"Failure: Could not write to: NIB (item id is not hex digits)"}},
        {"OSAL length query, letter in the item id",
         [](Bench& b) { return sys_osal_nv_length(*b.port, "0xZZ21"); },
         "0",
         {}},
        {"initialisation of an item without a known length",
         [](Bench& b) { return flag(sys_osal_nv_item_init(b.log, *b.port, "nib", "0x0022")); },
         "false",
         {}},
        {"initialisation, letter in the item id",
         [](Bench& b) { return flag(sys_osal_nv_item_init(b.log, *b.port, "nib", "0x00x1")); },
         "false",
         {}},
        {"multi-page length query, sub id beyond 16 bits",
         [](Bench& b) { return sys_nv_length(*b.port, "TABLE", "0x0004", "0x10000"); },
         "0",
         {}},
        {"multi-page read, entry count not decimal",
         [](Bench& b) {
             // The entry count "0x3" carries a prefix and is rejected as not decimal, while the
             // length "0a" is read as hex without one.
             sys_nv_read(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0000", "0a", "0x3",
                         b.content, 5, false);
             return QString();
         },
         "",
         {"Failure: Could not read from: TABLE (entry count is not a decimal number)"}},
        // Entries longer than one reply are read at offsets; a length
        // beyond 16 bits is no entry's.
        {"multi-page read, length beyond 16 bits",
         [](Bench& b) {
             // The length "10000" is read as hex, so it is 0x10000, one past 16 bits. The count
             // "3" is plain decimal and passes.
             sys_nv_read(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0000", "10000", "3",
                         b.content, 5, false);
             return QString();
         },
         "",
         {"Failure: Could not read from: TABLE (length is beyond 0xFFFF)"}},
        {"multi-page read, system id beyond one byte",
         [](Bench& b) {
             // The system id 0x102 needs more than one byte, so it is rejected.
             sys_nv_read(b.log, *b.port, "TABLE", "0x0004", "0x102", "0x0000", "0a", "3", b.content,
                         5, false);
             return QString();
         },
         "",
         {"Failure: Could not read from: TABLE (system id is beyond 0xFF)"}},
        {"update, letter in the sub id",
         [](Bench& b) {
             return flag(
                 sys_nv_update(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x000g", "0x01", "0a"));
         },
         "false",
         {"Failure: Could not write to: TABLE (sub id is not hex digits)"}},
        {"update, odd number of digits",
         [](Bench& b) {
             return flag(sys_nv_update(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0001", "0x02",
                                       "0a1b0"));
         },
         "false",
         {"Failure: Could not write to: TABLE (value has an odd number of hex digits)"}},
        {"update, more than one frame carries",
         [](Bench& b) {
             // 0xFA (250) is one byte more than the 0xF9 (249) an update carries.
             return flag(sys_nv_update(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0001", "0xfa",
                                       digits(0xFA, "cd")));
         },
         "false",
         {"Failure: Could not write to: TABLE (length 0xfa is more than the 0xF9 bytes an update "
          "can carry)"}},
        {"update, value longer than its length",
         [](Bench& b) {
             return flag(sys_nv_update(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0001", "0x01",
                                       "0a1b"));
         },
         "false",
         {"Failure: Could not write to: TABLE (value has 2 bytes, length is 0x01)"}},
    };
    // Each case gets a fresh Bench, so no queued reply or sent byte carries over into the next
    // case.
    for (const Case& c : cases) {
        Bench b;
        EXPECT_EQ(c.call(b), c.result) << c.name;
        EXPECT_EQ(b.log.lines, c.lines) << c.name;
        // An empty received() shows the text was checked before any request byte was written.
        EXPECT_EQ(b.pty.received(), QByteArray()) << c.name;
        EXPECT_EQ(b.content.data(), QByteArray()) << c.name;
    }
}

// The largest values one frame carries, and the 0x0042 shortening, which
// applies to the lower-case length text only.
TEST(ItemCommandInputs, ValuesAtTheFrameLimit) {
    // Each case compares the sent frame in three parts: head, value, and the final FCS byte
    // checked below.
    struct Case {
        const char* name;
        std::function<bool(Bench&)> call;
        QByteArray head;  // SOF to the value length field
        QByteArray value;
        QByteArray reply;
    };
    // 247 bytes, numbered 01..f7 most significant first: sent as f7 .. 01.
    QString numbered;
    for (int i = 1; i <= 0xF7; ++i) {
        // Each number is formatted as two lower-case hex digits, so 1 becomes "01" and 0xF7
        // becomes "f7".
        numbered += QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0'));
    }
    // On the wire the item's byte at offset k is f7 - k; a shortened write
    // keeps offsets 0 to 0xDA where they are: f7 down to 1d.
    QByteArray first_219_on_the_wire;
    // The loop runs while i > 0x1C, so it appends 0xF7 down to 0x1D, which is 0xDB (219) bytes.
    for (int i = 0xF7; i > 0xF7 - 0xDB; --i) {
        first_219_on_the_wire.append(static_cast<char>(i));
    }
    QByteArray all_247_reversed;
    for (int i = 0xF7; i >= 1; --i) {
        all_247_reversed.append(static_cast<char>(i));
    }
    // In each head, LEN counts the fields after the command plus the value. For the OSAL write
    // that is 4 bytes (42 00, 00, db), so 0xDB + 4 = 0xDF; at 0xFB it reaches 0xFF. For the update
    // it is 6 bytes, and 0xF9 + 6 = 0xFF.
    const Case cases[] = {
        {"0xf7: the item's first 219 bytes, from the last 438 digits",
         [numbered](Bench& b) {
             return write_osal_value(b.log, *b.port, "NIB", "0x0042", "0xf7", numbered).confirmed;
         },
         hex("fedf2109420000db"), first_219_on_the_wire, frame("610900")},
        {"0xF7 is not shortened",
         [numbered](Bench& b) {
             return write_osal_value(b.log, *b.port, "NIB", "0x0042", "0xF7", numbered).confirmed;
         },
         hex("fefb2109420000f7"), all_247_reversed, frame("610900")},
        {"OSAL write of 0xFB bytes fills LEN",
         [](Bench& b) {
             return write_osal_value(b.log, *b.port, "NIB", "0x0021", "0xFB", digits(0xFB, "5a"))
                 .confirmed;
         },
         hex("feff2109210000fb"), QByteArray(0xFB, 0x5a), frame("610900")},
        {"update of 0xF9 bytes fills LEN",
         [](Bench& b) {
             return sys_nv_update(b.log, *b.port, "TABLE", "0x0004", "0x01", "0x0001", "0xf9",
                                  digits(0xF9, "a5"));
         },
         hex("feff21350104000100f9"), QByteArray(0xF9, char(0xa5)), frame("613500")},
    };
    for (const Case& c : cases) {
        Bench b;
        // The confirming reply is queued before the call, so it is waiting when the command reads.
        b.pty.send(c.reply);
        EXPECT_TRUE(c.call(b)) << c.name;
        const QByteArray sent = b.pty.received();
        // This is ASSERT, not EXPECT, because the left/mid slices and the FCS check below assume
        // the full size: one frame of head, value and one FCS byte.
        ASSERT_EQ(sent.size(), c.head.size() + c.value.size() + 1) << c.name;
        EXPECT_EQ(sent.left(c.head.size()), c.head) << c.name;
        EXPECT_EQ(sent.mid(c.head.size(), c.value.size()), c.value) << c.name;
        unsigned char fcs = 0;
        // The FCS is the XOR of every byte after SOF up to the FCS itself. Index 0 (0xFE) is
        // skipped, and the last byte is left out by i + 1 < size.
        for (int i = 1; i + 1 < sent.size(); ++i) {
            fcs ^= static_cast<unsigned char>(sent[i]);
        }
        EXPECT_EQ(static_cast<unsigned char>(sent.back()), fcs) << c.name;
    }
}

// Sub ids stop at 0xFFFF however far the entry count reaches.
TEST(ItemCommandInputs, EntryCountPastTheLastSubId) {
    Bench b;
    // The scripted replies are given in order, one per request: two read replies for sub ids
    // 0xFFFE and 0xFFFF, then a length reply.
    b.pty.answer_in_turn({frame("6133"
                                "00"
                                "01"
                                "11"),
                          frame("6133"
                                "00"
                                "01"
                                "22"),
                          // The second entry filled what was asked: it is measured.
                          frame("6132"
                                "01000000")});
    // Starting at 0xFFFE, the count 70000 allows only two sub ids, 0xFFFE and 0xFFFF. The length
    // "01" passed in is taken for the first entry.
    sys_nv_read(b.log, *b.port, "TABLE", "0x0004", "0x01", "0xFFFE", "01", "70000", b.content, 5,
                false);
    // Sub ids travel low byte first (0xFFFE is sent as fe ff). The final fe00210120 frame is the
    // one the simulator tests mark as settling before rows are written.
    EXPECT_EQ(b.pty.received(), frame("2133"
                                      "01"
                                      "0400"
                                      "feff"
                                      "0000"
                                      "01") +
                                    frame("2133"
                                          "01"
                                          "0400"
                                          "ffff"
                                          "0000"
                                          "01") +
                                    frame("2132"
                                          "01"
                                          "0400"
                                          "ffff") +
                                    hex("fe00210120"));
    // The double space in the success line is part of the expected text.
    EXPECT_EQ(b.log.lines,
              QStringList({"Note: entry count 70000 of TABLE goes past sub id 0xFFFF; reading up "
                           "to sub id 0xFFFF",
                           "Success: Data Read for  TABLE"}));
    EXPECT_EQ(QString::fromLocal8Bit(b.content.data()),
              multi_page_row("TABLE", 5, 0x0004, 0x01, 0xFFFE, "01", "11", false) +
                  multi_page_row("TABLE", 5, 0x0004, 0x01, 0xFFFF, "01", "22", false));
}

// Length replies that carry no DATA byte, or one, with good frame checks.
TEST(ItemCommandInputs, LengthRepliesWithoutData) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool multi_page;
        const char* result;
    };
    // A reply with no DATA gives "0", as a failed query does. The multi-page length is read low
    // byte first, so "ff00" gives "ff".
    const Case cases[] = {
        {"OSAL reply without DATA", frame("6113"), false, "0"},
        {"OSAL reply with one DATA byte",
         frame("6113"
               "00"),
         false, "00"},
        {"multi-page reply without DATA", frame("6132"), true, "0"},
        {"multi-page reply of length 0xff",
         frame("6132"
               "ff00"),
         true, "ff"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.pty.send(c.reply);
        // multi_page chooses which of the two length queries reads the queued reply.
        const QString got = c.multi_page ? sys_nv_length(*b.port, "TABLE", "0x0004", "0x0000")
                                         : sys_osal_nv_length(*b.port, "0x0021");
        EXPECT_EQ(got, c.result) << c.name;
    }
}
