// The seven item commands against the simulated coordinator: the bytes it
// receives, and the rows and log lines each kind of reply gives.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "device/multi_page_commands.h"
#include "device/osal_commands.h"
#include "device/serial_link.h"
#include "files/content_rows.h"
#include "memory_log.h"
#include "sim_fixture.h"

namespace {

QString repeated(const char* pair, int bytes) {
    return QString::fromLatin1(pair).repeated(bytes);
}

// The device's memory at the start of every test. Values are shown most
// significant byte first, as in the content file.
QString image_text() {
    QString t;
    t += "nib        : 0x0021 : 0x74 : " + repeated("00", 0x73) + "5a\n";
    t += "groups     : 0x0042 : 0x0142 : " + repeated("ff", 0x142) + "\n";
    t += "pan        : 0x0003 : 0x03 : 0c0b0a\n";
    t += "empty      : 0x0060 : 0x00 :\n";
    t += "table      : 0x0004 : 0x01 : 0x0000 : 0x0a : 00112233445566778899\n";
    t += "table      : 0x0004 : 0x01 : 0x0001 : 0x0a : 0a0b0c0d0e0f10111213\n";
    t += "table      : 0x0004 : 0x01 : 0x0002 : 0x0a : a0a1a2a3a4a5a6a7a8a9\n";
    t += "sparse     : 0x0005 : 0x01 : 0x0001 : 0x02 : beef\n";
    t += "blank      : 0x0006 : 0x01 : 0x0000 : 0x00 :\n";
    t += "second_sys : 0x0007 : 0x02 : 0x0000 : 0x02 : 1234\n";
    t += "first_sys  : 0x0007 : 0x01 : 0x0000 : 0x03 : 567890\n";
    return t;
}

QString image_path() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("items.img");
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the test image");
        }
        f.write(image_text().toLatin1());
        return p;
    }();
    return path;
}

// A simulated coordinator with the faults given, an open port with a short
// read timeout, an output log and an empty content file.
struct SimBench {
    explicit SimBench(const QStringList& faults = {}) : sim("items", image_path(), faults) {
        PortSettings s;
        s.read_timeout_ms = 200;
        port = open_serial_link(sim.pty_path(), s);
        content.open(QIODevice::WriteOnly);
    }
    QString rows() const { return QString::fromLocal8Bit(content.data()); }

    // The value the device holds for an item, or for an entry when `sub` is
    // given, as its memory shows it ("" when it has none).
    QString stored(const QString& item, const QString& sys = {}, const QString& sub = {}) const {
        for (const QString& line : sim.memory().split('\n')) {
            QStringList f = line.split(':');
            for (QString& field : f) {
                field = field.trimmed();
            }
            const bool entry = !sub.isEmpty();
            if (f.size() == (entry ? 6 : 4) && f[1].compare(item, Qt::CaseInsensitive) == 0 &&
                (!entry || (f[2].compare(sys, Qt::CaseInsensitive) == 0 &&
                            f[3].compare(sub, Qt::CaseInsensitive) == 0))) {
                return f.last();
            }
        }
        return QString();
    }

    SimFixture sim;
    std::unique_ptr<SerialLink> port;
    MemoryLog log;
    QBuffer content;
};

QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// One command run against a device with faults, and what it should give.
struct ReplyCase {
    const char* name;
    QStringList faults;
    std::function<QString(SimBench&)> run;
    QString result;
    QStringList lines;
    QString rows;
};

void check_cases(const std::vector<ReplyCase>& cases) {
    for (const ReplyCase& c : cases) {
        SimBench b(c.faults);
        EXPECT_EQ(c.run(b), c.result) << c.name;
        EXPECT_EQ(b.log.lines, c.lines) << c.name;
        EXPECT_EQ(b.rows(), c.rows) << c.name;
    }
}

// Commands as the cases run them.
QString read_pan(SimBench& b, bool clone = false) {
    return flag(sys_osal_nv_read(b.log, *b.port, "pan", "0x0003", b.content, 6, clone));
}

QString write_nib(SimBench& b) {
    return flag(sys_osal_nv_write(b.log, *b.port, "nib", "0x0021", "0x02", "0a1b"));
}

QString init_nib(SimBench& b) {
    return flag(sys_osal_nv_item_init(b.log, *b.port, "nib", "0x0021"));
}

// The rows a multi-page read wrote and the entries it lost.
QString entries(const EntriesRead& got) {
    return QStringLiteral("rows %1 unread %2").arg(got.rows).arg(got.unread);
}

QString read_table(SimBench& b, const char* item = "0x0004", const char* region = "table",
                   bool clone = false) {
    return entries(sys_nv_read(b.log, *b.port, region, item, "0x01", "0x0000", "0a", "3", b.content,
                               6, clone));
}

QString update_table(SimBench& b, const char* sub = "0x0001") {
    return flag(sys_nv_update(b.log, *b.port, "table", "0x0004", "0x01", sub, "0x02", "0a1b"));
}

QString table_row(int sub, const char* value, bool marked = false) {
    return multi_page_row("table", 6, 0x0004, 0x01, sub, "0a", value, marked);
}

}  // namespace

// Each command's request, byte for byte, as the device receives it.
TEST(ItemCommandsOnSim, RequestFramesReachTheDevice) {
    SimBench b;
    EXPECT_EQ(sys_osal_nv_length(*b.port, "0x0021"), "74");
    sys_osal_nv_read(b.log, *b.port, "nib", "0x0021", b.content, 6, false);
    EXPECT_TRUE(sys_osal_nv_write(b.log, *b.port, "nib", "0x0021", "0x02", "0a1b"));
    EXPECT_TRUE(sys_osal_nv_item_init(b.log, *b.port, "nib", "0x0021"));
    EXPECT_TRUE(sys_osal_nv_item_init(b.log, *b.port, "groups", "0x0042"));
    EXPECT_EQ(sys_nv_length(*b.port, "table", "0x0004", "0x0000"), "0a");
    sys_nv_read(b.log, *b.port, "table", "0x0004", "0x01", "0x0001", "0a", "2", b.content, 6,
                false);
    EXPECT_TRUE(sys_nv_update(b.log, *b.port, "table", "0x0004", "0x01", "0x0001", "0x02", "0a1b"));

    EXPECT_EQ(b.sim.received_frames(), QStringList({
                                           "fe022113210011",
                                           "fe0321082100000b",
                                           "fe00210120",  // settling before the row
                                           "fe06210921000002"
                                           "1b0a"
                                           "1c",
                                           "fe00210120",  // and before the success line
                                           "fe05210721007400"
                                           "00"
                                           "76",
                                           "fe05210742004201"
                                           "00"
                                           "22",
                                           "fe05213201"
                                           "0400"
                                           "0000"
                                           "13",
                                           "fe08213301"
                                           "0400"
                                           "0100"
                                           "0000"
                                           "0a"
                                           "14",
                                           "fe00210120",
                                           "fe08213501"
                                           "0400"
                                           "0100"
                                           "02"
                                           "1b0a"
                                           "0b",
                                       }));
}

TEST(ItemCommandsOnSim, OsalReplies) {
    const QString pan_row = osal_row("pan", 6, 0x0003, "03", "0c0b0a", false);
    check_cases({
        // Read.
        {"read: good reply",
         {},
         [](SimBench& b) { return read_pan(b); },
         "true",
         {"Success: Data Read for pan"},
         pan_row},
        {"read: clone writes the marked row",
         {},
         [](SimBench& b) { return read_pan(b, true); },
         "true",
         {"Success: Data Read for pan"},
         osal_row("pan", 6, 0x0003, "03", "0c0b0a", true)},
        {"read: length byte 0x00 gives an empty value",
         {},
         [](SimBench& b) {
             return flag(sys_osal_nv_read(b.log, *b.port, "empty", "0x0060", b.content, 6, false));
         },
         "true",
         {"Success: Data Read for empty"},
         osal_row("empty", 6, 0x0060, "00", "", false)},
        {"read: status 01 quotes the whole reply",
         {"--status", "2108=01"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Failure: Please re-try the operation pan Message Received was 0161080169"},
         ""},
        {"read: status 02",
         {"--status", "2108=02"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Failure: Could not read pan (610802)"},
         ""},
        {"read: any other status is a failure too",
         {"--status", "2108=05"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Failure: Could not read pan (status 05)"},
         ""},
        {"read: reply cut before its status",
         {"--short", "2108=4"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Incorrect FCS value for pan"},
         ""},
        {"read: wrong FCS",
         {"--bad-fcs", "2108"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Incorrect FCS value for pan"},
         ""},
        {"read: reply stops before its length byte",
         {"--short", "2108=5"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Incorrect FCS value for pan"},
         ""},
        {"read: no reply",
         {"--silent", "2108"},
         [](SimBench& b) { return read_pan(b); },
         "false",
         {"Failure: Could not read pan(Empty Return)"},
         ""},
        {"read: unsolicited frame before the reply",
         {"--unsolicited", "2108=45c009"},
         [](SimBench& b) { return read_pan(b); },
         "true",
         {"Success: Data Read for pan"},
         pan_row},
        // Length query.
        // The whole length, both bytes: not the low byte alone.
        {"length: item 0x0042 of 0x142 bytes",
         {},
         [](SimBench& b) { return sys_osal_nv_length(*b.port, "0x0042"); },
         "142",
         {},
         ""},
        {"length: missing item is a length of 00",
         {},
         [](SimBench& b) { return sys_osal_nv_length(*b.port, "0x0099"); },
         "00",
         {},
         ""},
        {"length: no reply",
         {"--silent", "2113"},
         [](SimBench& b) { return sys_osal_nv_length(*b.port, "0x0021"); },
         "0",
         {},
         ""},
        {"length: wrong FCS",
         {"--bad-fcs", "2113"},
         [](SimBench& b) { return sys_osal_nv_length(*b.port, "0x0021"); },
         "0",
         {},
         ""},
        // Write.
        {"write: confirmed", {}, write_nib, "true", {"Success: Wrote nib to Memory"}, ""},
        // Sent twice, as a write is safe to repeat; then named.
        {"write: status 00 with a wrong FCS",
         {"--bad-fcs", "2109"},
         write_nib,
         "false",
         {"Failure: Could not write to: nib (reply failed its check)"},
         ""},
        {"write: no reply",
         {"--silent", "2109"},
         write_nib,
         "false",
         {"Failure: Could not write to: nib (Empty Return)"},
         ""},
        {"write: missing item",
         {},
         [](SimBench& b) {
             return flag(sys_osal_nv_write(b.log, *b.port, "absent", "0x0099", "0x01", "00"));
         },
         "false",
         {"Failure: Could not write to: absent (61090a)"},
         ""},
        {"write: other status is reported without a frame check",
         {"--status", "2109=0c", "--bad-fcs", "2109"},
         write_nib,
         "false",
         {"Failure: Could not write to: nib (61090c)"},
         ""},
        // Item initialisation.
        {"init: item exists (00)", {}, init_nib, "true", {}, ""},
        {"init: item created (09)", {"--status", "2107=09"}, init_nib, "true", {}, ""},
        {"init: other status", {"--status", "2107=0c"}, init_nib, "false", {}, ""},
        {"init: wrong FCS", {"--bad-fcs", "2107"}, init_nib, "false", {}, ""},
        {"init: no reply", {"--silent", "2107"}, init_nib, "false", {}, ""},
    });
}

TEST(ItemCommandsOnSim, MultiPageReplies) {
    const QString all_rows = table_row(0, "00112233445566778899") +
                             table_row(1, "0a0b0c0d0e0f10111213") +
                             table_row(2, "a0a1a2a3a4a5a6a7a8a9");
    auto length_query = [](SimBench& b) {
        return sys_nv_length(*b.port, "table", "0x0004", "0x0000");
    };
    check_cases({
        // Length query.
        {"length: four DATA bytes 0a 00 00 00", {}, length_query, "0a", {}, ""},
        {"length: no reply", {"--silent", "2132"}, length_query, "0", {}, ""},
        {"length: wrong FCS", {"--bad-fcs", "2132"}, length_query, "0", {}, ""},
        // Read.
        {"read: every entry",
         {},
         [](SimBench& b) { return read_table(b); },
         "rows 3 unread 0",
         {"Success: Data Read for  table"},
         all_rows},
        {"read: clone writes marked rows",
         {},
         [](SimBench& b) { return read_table(b, "0x0004", "table", true); },
         "rows 3 unread 0",
         {"Success: Data Read for  table"},
         table_row(0, "00112233445566778899", true) + table_row(1, "0a0b0c0d0e0f10111213", true) +
             table_row(2, "a0a1a2a3a4a5a6a7a8a9", true)},
        {"read: only sub id 0x0001 answers with 00",
         {},
         [](SimBench& b) { return read_table(b, "0x0005", "sparse"); },
         "rows 1 unread 0",
         {"Success: Data Read for  sparse"},
         multi_page_row("sparse", 6, 0x0005, 0x01, 0x0001, "02", "beef", false)},
        // "Not held" is asked once more before the entry is passed over, so
        // a device that says it once by mistake loses nothing.
        {"read: an entry said once not to be held",
         {"--status", "2133/0004/0001@1=0a"},
         [](SimBench& b) { return read_table(b); },
         "rows 3 unread 0",
         {"Success: Data Read for  table"},
         all_rows},
        {"read: an entry said twice not to be held",
         {"--status", "2133/0004/0001=0a"},
         [](SimBench& b) { return read_table(b); },
         "rows 2 unread 0",
         {"Success: Data Read for  table"},
         table_row(0, "00112233445566778899") + table_row(2, "a0a1a2a3a4a5a6a7a8a9")},
        // An entry lost is named; the region gets no success line.
        {"read: one entry with a wrong FCS",
         {"--bad-fcs", "2133/0004/0001"},
         [](SimBench& b) { return read_table(b); },
         "rows 2 unread 1",
         {"Failure: Could not read table entry 0x0001 (reply failed its check)"},
         table_row(0, "00112233445566778899") + table_row(2, "a0a1a2a3a4a5a6a7a8a9")},
        {"read: length byte 0x00",
         {},
         [](SimBench& b) {
             return entries(sys_nv_read(b.log, *b.port, "blank", "0x0006", "0x01", "0x0000", "0a",
                                        "1", b.content, 6, false));
         },
         "rows 0 unread 1",
         {"Failure: Could not read blank entry 0x0000 (empty value)",
          "Failure: Could not read from: blank"},
         ""},
        // Only 0A means the entry is not held; any other status is a
        // failure of its entry.
        {"read: other statuses are failures of their entries",
         {"--status", "2133=05"},
         [](SimBench& b) { return read_table(b); },
         "rows 0 unread 3",
         {"Failure: Could not read table entry 0x0000 (status 05)",
          "Failure: Could not read table entry 0x0001 (status 05)",
          "Failure: Could not read table entry 0x0002 (status 05)",
          "Failure: Could not read from: table"},
         ""},
        // Two: a third entry in a row without a reply gives the table up.
        {"read: no replies",
         {"--silent", "2133"},
         [](SimBench& b) {
             return entries(sys_nv_read(b.log, *b.port, "table", "0x0004", "0x01", "0x0000", "0a",
                                        "2", b.content, 6, false));
         },
         "rows 0 unread 2",
         {"Failure: Could not read table entry 0x0000 (no reply)",
          "Failure: Could not read table entry 0x0001 (no reply)",
          "Failure: Could not read from: table"},
         ""},
        {"read: start not below the count",
         {},
         [](SimBench& b) {
             sys_nv_read(b.log, *b.port, "table", "0x0004", "0x01", "0x0005", "0a", "5", b.content,
                         6, false);
             return flag(b.sim.received_frames().isEmpty());
         },
         "true",
         {"Failure: Could not read from: table"},
         ""},
        // Update.
        {"update: confirmed", {}, [](SimBench& b) { return update_table(b); }, "true", {}, ""},
        {"update: status 00 with a wrong FCS",
         {"--bad-fcs", "2135"},
         [](SimBench& b) { return update_table(b); },
         "false",
         {"Failure: Could not write to: table (reply failed its check)"},
         ""},
        {"update: missing entry",
         {},
         [](SimBench& b) { return update_table(b, "0x0009"); },
         "false",
         {"Failure: Could not write to: table (61350a)"},
         ""},
        {"update: no reply",
         {"--silent", "2135"},
         [](SimBench& b) { return update_table(b); },
         "false",
         {"Failure: Could not write to: table (Empty Return)"},
         ""},
    });
}

// Each sub id in order. The first entry's length is the one measured for
// the region; an entry whose reply fills the length asked for may be longer,
// so it is measured (a length query) before it is taken. Then the link is
// settled before any row is written.
TEST(ItemCommandsOnSim, MultiPageReadAsksForEachSubIdInOrder) {
    SimBench b;
    read_table(b);
    EXPECT_EQ(b.sim.received_frames(), QStringList({
                                           "fe08213301"
                                           "0400"
                                           "0000"
                                           "0000"
                                           "0a"
                                           "15",
                                           "fe08213301"
                                           "0400"
                                           "0100"
                                           "0000"
                                           "0a"
                                           "14",
                                           "fe05213201"
                                           "0400"
                                           "0100"
                                           "12",
                                           "fe08213301"
                                           "0400"
                                           "0200"
                                           "0000"
                                           "0a"
                                           "17",
                                           "fe05213201"
                                           "0400"
                                           "0200"
                                           "11",
                                           "fe00210120",
                                       }));
}

// The length query always names system id 0x01, and the device measures the
// entry under 0x01 (three bytes here); the read and the update name the
// region's own system id, whose entry holds two.
TEST(ItemCommandsOnSim, RegionOfSystemIdTwo) {
    SimBench b;
    const QString length = sys_nv_length(*b.port, "second_sys", "0x0007", "0x0000");
    EXPECT_EQ(length, "03");
    sys_nv_read(b.log, *b.port, "second_sys", "0x0007", "0x02", "0x0000", length, "1", b.content, 6,
                false);
    EXPECT_TRUE(
        sys_nv_update(b.log, *b.port, "second_sys", "0x0007", "0x02", "0x0000", "0x02", "abcd"));

    EXPECT_EQ(b.sim.received_frames(), QStringList({
                                           "fe05213201"
                                           "0700"
                                           "0000"
                                           "10",
                                           "fe08213302"
                                           "0700"
                                           "0000"
                                           "0000"
                                           "03"
                                           "1c",
                                           // Two bytes of the three asked for:
                                           // the entry is whole.
                                           "fe00210120",
                                           "fe08213502"
                                           "0700"
                                           "0000"
                                           "02"
                                           "cdab"
                                           "7d",
                                       }));
    EXPECT_EQ(b.rows(), multi_page_row("second_sys", 6, 0x0007, 0x02, 0x0000, "02", "1234", false));
    EXPECT_EQ(b.log.lines, QStringList({"Success: Data Read for  second_sys"}));
    EXPECT_EQ(b.stored("0x0007", "0x02", "0x0000"), "abcd");
}

// What is written is what the device then holds and reads back, most
// significant byte first.
TEST(ItemCommandsOnSim, WrittenValuesReadBack) {
    SimBench b;
    EXPECT_TRUE(sys_osal_nv_write(b.log, *b.port, "pan", "0x0003", "0x03", "A1b2C3"));
    EXPECT_TRUE(sys_nv_update(b.log, *b.port, "table", "0x0004", "0x01", "0x0002", "0x0a",
                              repeated("5a", 9) + "01"));
    EXPECT_EQ(b.stored("0x0003"), "a1b2c3");
    EXPECT_EQ(b.stored("0x0004", "0x01", "0x0002"), repeated("5a", 9) + "01");

    read_pan(b);
    sys_nv_read(b.log, *b.port, "table", "0x0004", "0x01", "0x0002", "0a", "3", b.content, 6,
                false);
    EXPECT_EQ(b.rows(), osal_row("pan", 6, 0x0003, "03", "a1b2c3", false) +
                            table_row(2, "5a5a5a5a5a5a5a5a5a01"));
    EXPECT_EQ(b.log.lines,
              QStringList({"Success: Wrote pan to Memory", "Success: Data Read for pan",
                           "Success: Data Read for  table"}));
}

// A table entry that the device refuses with 01 (asked twice), or whose
// reply is cut short anywhere, is named in one line with its sub id; the
// other entries are read, and the region gets no success line.
TEST(ItemCommandsOnSim, AnEntryRefusedOrCutShortIsNamed) {
    std::vector<ReplyCase> cases;
    cases.push_back({"refused with 01",
                     {"--status", "2133/0004/0001=01"},
                     [](SimBench& b) { return read_table(b); },
                     "rows 2 unread 1",
                     {"Failure: Could not read table entry 0x0001 (status 01)"},
                     table_row(0, "00112233445566778899") + table_row(2, "a0a1a2a3a4a5a6a7a8a9")});
    // The reply is 17 bytes long: SOF, LEN, two command bytes, status,
    // length, ten value bytes and the FCS.
    for (int bytes = 1; bytes <= 12; ++bytes) {
        cases.push_back(
            {"cut short",
             {"--short", QStringLiteral("2133/0004/0001=%1").arg(bytes)},
             [](SimBench& b) { return read_table(b); },
             "rows 2 unread 1",
             {bytes == 1 ? "Failure: Could not read table entry 0x0001 (no reply)"
                         : "Failure: Could not read table entry 0x0001 (reply failed "
                           "its check)"},
             table_row(0, "00112233445566778899") + table_row(2, "a0a1a2a3a4a5a6a7a8a9")});
    }
    check_cases(cases);
}

// Values longer than one reply carries, or than the length a table's first
// entry gave, are read whole at offsets, and written whole in pieces where
// the command has an offset; an entry longer than one update carries is not
// written, and says so.
TEST(ItemCommandsOnSim, LongValuesGoWhole) {
    auto numbered = [](int bytes, int start) {
        QString v;
        for (int i = 0; i < bytes; ++i) {
            v += QStringLiteral("%1").arg((start + i) & 0xFF, 2, 16, QLatin1Char('0'));
        }
        return v;
    };
    QTemporaryDir dir;
    const QString image = dir.filePath("long.img");
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const int lengths[] = {0xF6, 0xF7, 0xF8, 0x100, 0x142};
    for (int i = 0; i < 5; ++i) {
        f.write(QStringLiteral("item_%1 : 0x%2 : 0x%3 : %4\n")
                    .arg(i)
                    .arg(0x10 + i, 4, 16, QLatin1Char('0'))
                    .arg(lengths[i], 4, 16, QLatin1Char('0'))
                    .arg(numbered(lengths[i], i))
                    .toLatin1());
    }
    // Entries of one table: the first shorter than the others, one of 0xF8.
    const int entry_lengths[] = {0x10, 0x20, 0xF8, 0x20};
    for (int sub = 0; sub < 4; ++sub) {
        f.write(QStringLiteral("tbl : 0x0004 : 0x01 : 0x%1 : 0x%2 : %3\n")
                    .arg(sub, 4, 16, QLatin1Char('0'))
                    .arg(entry_lengths[sub], 2, 16, QLatin1Char('0'))
                    .arg(numbered(entry_lengths[sub], 0x40 + sub))
                    .toLatin1());
    }
    f.close();

    SimFixture sim("long", image);
    PortSettings s;
    s.read_timeout_ms = 200;
    auto port = open_serial_link(sim.pty_path(), s);
    MemoryLog log;
    for (int i = 0; i < 5; ++i) {
        const QString item = QStringLiteral("0x%1").arg(0x10 + i, 4, 16, QLatin1Char('0'));
        const ValueRead got = read_osal_value(log, *port, "item", item);
        EXPECT_TRUE(got.read) << lengths[i];
        EXPECT_EQ(got.length, QString::number(lengths[i], 16)) << lengths[i];
        EXPECT_EQ(got.value, numbered(lengths[i], i)) << lengths[i];

        // Written back reversed in the memory's order, and read again.
        const QString changed = numbered(lengths[i], 0x80 + i);
        EXPECT_TRUE(sys_osal_nv_write(log, *port, "item", item, "0x" + got.length, changed))
            << lengths[i];
        EXPECT_EQ(read_osal_value(log, *port, "item", item).value, changed) << lengths[i];
    }
    const QString first_length = sys_nv_length(*port, "tbl", "0x0004", "0x0000");
    EXPECT_EQ(first_length, "10");
    const TableValues table =
        read_table_values(log, *port, "tbl", "0x0004", "0x01", "0x0000", first_length, "4");
    ASSERT_EQ(table.entries.size(), 4);
    EXPECT_EQ(table.failed, 0);
    for (int sub = 0; sub < 4; ++sub) {
        EXPECT_EQ(table.entries[sub].value, numbered(entry_lengths[sub], 0x40 + sub)) << sub;
        EXPECT_EQ(table.entries[sub].length,
                  QStringLiteral("%1").arg(entry_lengths[sub], 2, 16, QLatin1Char('0')))
            << sub;
    }
    EXPECT_TRUE(log.lines.filter("Failure").isEmpty()) << log.lines.join('\n').toStdString();

    // An update has no offset: an entry of 0xFA bytes cannot be written whole.
    EXPECT_FALSE(
        sys_nv_update(log, *port, "tbl", "0x0004", "0x01", "0x0002", "0xfa", numbered(0xFA, 0)));
    EXPECT_EQ(log.lines.last(),
              "Failure: Could not write to: tbl (length 0xfa is more than the "
              "0xF9 bytes an update can carry)");
}

// A reply with a wrong FCS whose value holds a whole good frame of the same
// command: the damaged reply is passed over whole and the item named; the
// frame inside it is never taken for the reply.
TEST(ItemCommandsOnSim, ADamagedReplyIsNeverReadForTheFrameItHolds) {
    QTemporaryDir dir;
    const QString image = dir.filePath("inner.img");
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Shown most significant byte first; on the wire the value reads
    // FE 03 61 08 00 01 AA C1 (a whole read reply of the value AA), then 11 22.
    f.write("inner : 0x0030 : 0x0a : 2211c1aa0100086103fe\n");
    f.close();

    SimFixture sim("inner", image, {"--bad-fcs", "2108"});
    PortSettings s;
    s.read_timeout_ms = 200;
    auto port = open_serial_link(sim.pty_path(), s);
    MemoryLog log;
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    EXPECT_FALSE(sys_osal_nv_read(log, *port, "inner", "0x0030", content, 5, false));
    EXPECT_EQ(log.lines, QStringList({"Incorrect FCS value for inner"}));
    EXPECT_TRUE(content.data().isEmpty());
}
