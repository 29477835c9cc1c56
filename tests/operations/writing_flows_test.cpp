// The writing flows against a simulated target coordinator: what lands in
// its memory, the lines and bar values, and what is counted as not written.
#include <QRegularExpression>

#include "flow_bench.h"
#include "operations/writing_flows.h"

namespace {

// Parsed once, on the first call, from the text of the source image; every later call returns the
// same map, so each test compares against one copy.
const NvValues& source_values() {
    static const NvValues values = nv_values(file_text(source_image()));
    return values;
}

// Builds a four-field row "name : item : 0x<len> : data" from the source image's value for item.
// The length is the value's hex-digit count halved, printed as two hex digits: a value of "7a3c"
// gives 4 / 2 = 2, written "0x02". An item absent from the source gives an empty value and length
// "0x00".
QString osal(const char* name, const char* item) {
    const QString value = source_values().value(hex_key(item));
    return QStringLiteral("%1 : %2 : 0x%3 : %4\n")
        .arg(name, item)
        .arg(value.size() / 2, 2, 16, QChar('0'))
        .arg(value);
}

// Builds a six-field row for one entry of a multi-page item, with the Sys ID fixed at 0x01. The
// sub id is four uppercase hex digits after "0x" (sub 1 gives "0x0001"), and the value is looked
// up under "01/<item>/<sub>", with both parts passed through hex_key as in osal.
QString entry(const char* name, const char* item, int sub) {
    const QString sub_id = "0x" + QStringLiteral("%1").arg(sub, 4, 16, QChar('0')).toUpper();
    const QString value = source_values().value("01/" + hex_key(item) + "/" + hex_key(sub_id));
    return QStringLiteral("%1 : %2 : 0x01 : %3 : 0x%4 : %5\n")
        .arg(name, item, sub_id)
        .arg(value.size() / 2, 2, 16, QChar('0'))
        .arg(value);
}

// Column line that opens every content file here; a file holding only this line has no rows.
const QString kHeader = "NV Region : Item ID : Sys ID : Sub ID : Length : Data\n";
// First line the file write logs, ahead of the timestamp line.
const QString kFrozen = "While in operation this window will be frozen until completion.";

}  // namespace

using WritingFlows = FlowBench;

// Every row lands in the target. A multi-page region gets one success line,
// after its last row, once every row of it was written and answered once;
// OSAL rows between its rows do not split it.
TEST_F(WritingFlows, WriteFromFileLandsEveryRow) {
    // Six rows: three entries of tc_link_key_table with pan_id and the starred nib between them,
    // then nwk_security_material. The star is a marker, and the success line names "nib" without
    // it.
    const QString content =
        write("content.txt", (kHeader + entry("tc_link_key_table", "0x0004", 0) +
                              entry("tc_link_key_table", "0x0004", 1) + osal("pan_id", "0x0083") +
                              entry("tc_link_key_table", "0x0004", 2) + osal("nib*", "0x0021") +
                              entry("nwk_security_material", "0x0007", 0))
                                 .toLatin1());
    SimFixture target("target", target_image());
    auto port = open(target);
    FlowContext f = flow(*port);

    // {0, 100} is the part of the bar this write fills, here the whole bar.
    const WriteResult r = write_from_file(f, {0, 100}, content);

    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.failed_rows, 0);
    // tc_link_key_table's line comes after pan_id's, as the fourth row is its last, and before
    // nib's.
    EXPECT_EQ(log.lines, QStringList({kFrozen, kTimestamp, "Success: Wrote pan_id to Memory",
                                      "Success: Wrote tc_link_key_table to Memory",
                                      "Success: Wrote nib to Memory",
                                      "Success: Wrote nwk_security_material to Memory"}));
    // The target's memory is parsed the same way as the source, so each written key can be
    // compared value by value.
    const NvValues after = nv_values(target.memory());
    for (const char* key :
         {"01/0004/0000", "01/0004/0001", "01/0004/0002", "0083", "0021", "01/0007/0000"}) {
        EXPECT_EQ(after.value(key), source_values().value(key)) << key;
    }
    // One step per row, so the last row shows 100 and none before it does.
    ASSERT_EQ(bar.values.size(), 6);
    // Six rows give steps of 100 / 6: about 16.67 for the first row, 33.33 for the second, and
    // exactly 100 for the sixth.
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(bar.values[i], 100.0 * (i + 1) / 6);
    }
}

// Each case puts its bad row between two good OSAL rows and checks the report for the bad row and
// that the row after it is still written.
TEST_F(WritingFlows, BadRowsAreReportedAndTheRestIsStillWritten) {
    struct Case {
        const char* name;
        QString bad_row;
        QStringList lines;  // what the bad row gives
        bool pan_written;   // the good row after it
        QList<double> bar;
        int failed;
        bool error;
    };
    // Three-row files give bar steps of 100 / 3; the refused-run case has two entry rows and so
    // four steps of 25. Only the two parse faults set error; the device refusals count a failed
    // row but leave error false.
    const Case cases[] = {
        {"row of three fields",
         "three : 0x0001 : 0x01\n",
         {"Not enough information in content.txt"},
         true,
         {100.0 / 3, 200.0 / 3, 100},
         1,
         true},
        {"Data not hex",
         "odd : 0x0063 : 0x01 : zz\n",
         {"Failure: Make sure odd", "only contains hexadecimal digits"},
         true,
         {100.0 / 3, 200.0 / 3, 100},
         1,
         true},
        {"device refuses the first entry of a run",
         entry("tc_link_key_table", "0x0004", 0) + entry("tc_link_key_table", "0x0004", 1),
         {"Failure: Could not write to: tc_link_key_table entry 0x0000 (61350a)"},
         true,
         {25, 50, 75, 100},
         1,
         false},
        {"NIB item with an unknown full length",
         "nib_extra : 0x0050 : 0x01 : 01\n",
         {"Failure: Could not write to: nib_extra (61090a)",
          "Start the NWK (Tools -> Form Network) and try again."},
         true,
         {100.0 / 3, 200.0 / 3, 100},
         1,
         false},
    };
    // The simulator starts with a --status fault whose refusal the third case expects; the other
    // cases send no entry of that item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows in order: channel_list, the case's bad row or rows, then pan_id.
        const QString content = write("content.txt", (kHeader + osal("channel_list", "0x0084") +
                                                      c.bad_row + osal("pan_id", "0x0083"))
                                                         .toLatin1());
        SimFixture target("target", target_image(), {"--status", "2135/0004/0000=0a"});
        auto port = open(target);
        FlowContext f = flow(*port);
        // log and bar belong to the fixture and outlive each loop round, so they are cleared here;
        // the target and its port are new each round.
        log.lines.clear();
        bar.values.clear();

        const WriteResult r = write_from_file(f, {0, 100}, content);

        QStringList expected{kFrozen, kTimestamp, "Success: Wrote channel_list to Memory"};
        expected += c.lines;
        expected += "Success: Wrote pan_id to Memory";
        EXPECT_EQ(log.lines, expected);
        // pan_written is true in every case: a bad row never stops the good row after it from
        // landing.
        EXPECT_EQ(nv_values(target.memory()).value("0083") == source_values().value("0083"),
                  c.pan_written);
        ASSERT_EQ(bar.values.size(), c.bar.size());
        for (int i = 0; i < c.bar.size(); ++i) {
            EXPECT_DOUBLE_EQ(bar.values[i], c.bar[i]);
        }
        EXPECT_EQ(r.failed_rows, c.failed);
        EXPECT_EQ(r.error, c.error);
        // No item initialisation for an item whose full length is unknown.
        for (const QString& frame : target.received_frames()) {
            EXPECT_FALSE(frame.startsWith("fe052107")) << frame.toStdString();
        }
    }
}

// Covers three ways a write ends early or with nothing to do: no rows, a row that fails the
// content check, and a clone write with no rows.
TEST_F(WritingFlows, AContentFileWithoutRowsOrFailingItsCheckWritesNothing) {
    SimFixture target("target", target_image());
    auto port = open(target);
    FlowContext f = flow(*port);

    // With only the header, the write logs one line and no frozen or timestamp line, so it stops
    // before starting.
    const QString header_only = write("content.txt", kHeader.toLatin1());
    WriteResult r = write_from_file(f, {0, 100}, header_only);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(log.lines, QStringList({"No content to be written to the device."}));

    log.lines.clear();
    // An Item ID of "0x83" is not in the expected format, so the whole content is rejected and
    // content_rejected is set.
    const QString bad = write("bad.txt", (kHeader + "pan_id : 0x83 : 0x02 : 7a3c\n").toLatin1());
    r = write_from_file(f, {0, 100}, bad);
    EXPECT_TRUE(r.error && r.content_rejected);
    // A 4-field row is named as the file pads it.
    EXPECT_EQ(log.lines, QStringList({"The Item ID of pan_id  is not in the correct format."}));

    log.lines.clear();
    // The clone write with no rows is not an error, logs nothing and sends nothing to the target;
    // the bar goes straight to the end of its range.
    r = clone_content_write(f, {50, 100}, header_only);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.failed_rows, 0);
    EXPECT_TRUE(log.lines.isEmpty());
    // No row to write: the stage is done at once.
    EXPECT_EQ(bar.values, QList<double>({100}));
    EXPECT_TRUE(target.received_frames().isEmpty());
}

// The clone write takes the marked rows only and fills its part of the bar
// one step per marked row. A group item is initialised by the file write only; a marked
// multi-page row with an empty value is written by the clone only.
TEST_F(WritingFlows, CloneWriteTakesMarkedRowsOnly) {
    // Four rows carry the star (pan_id, my_group, blank and the tc_link_key_table entry);
    // channel_list does not.
    const QString rows = kHeader + osal("pan_id*", "0x0083") + osal("channel_list", "0x0084") +
                         "my_group* : 0x0042 : 0x01 : 5a\n" +
                         "blank* : 0x0009 : 0x01 : 0x0000 : 0x00 :\n" +
                         entry("tc_link_key_table*", "0x0004", 1);
    const QString content = write("content.txt", rows.toLatin1());
    {
        SimFixture target("target", target_image());
        auto port = open(target);
        FlowContext f = flow(*port);
        const WriteResult r = clone_content_write(f, {50, 100}, content);
        // Four marked rows fill the range 50 to 100 in steps of 50 / 4 = 12.5, giving 62.5, 75,
        // 87.5 and 100.
        EXPECT_EQ(bar.values, QList<double>({62.5, 75, 87.5, 100}));
        const NvValues after = nv_values(target.memory());
        EXPECT_EQ(after.value("0083"), source_values().value("0083"));
        // channel_list is unmarked, so the target keeps its own value, which differs from the
        // source's.
        EXPECT_NE(after.value("0084"), source_values().value("0084"));
        EXPECT_EQ(after.value("01/0004/0001"), source_values().value("01/0004/0001"));
        const QStringList frames = target.received_frames();
        EXPECT_TRUE(frames.filter(QRegularExpression("^fe052107")).isEmpty());
        // The blank row is sent exactly once by the clone write; the file write below sends no
        // frame with that prefix.
        EXPECT_EQ(frames.filter(QRegularExpression("^fe0621350109000000001a$")).size(), 1);
        // The entry does not exist on the target: refused, and counted.
        EXPECT_EQ(r.failed_regions, QStringList({"blank"}));
    }
    {
        SimFixture target("target", target_image());
        auto port = open(target);
        FlowContext f = flow(*port);
        // The same content through the file write: the group item's matching frame must appear
        // exactly once.
        write_from_file(f, {0, 100}, content);
        const QStringList frames = target.received_frames();
        EXPECT_EQ(frames.filter(QRegularExpression("^fe052107420042010022$")).size(), 1);
        EXPECT_TRUE(frames.filter(QRegularExpression("^fe..2135010900")).isEmpty());
    }
}

// Each call passes nib and channel_list with empty values around the case's label; the expected
// lines and the single bar step show that empty selections give no line and no step.
TEST_F(WritingFlows, TypedValues) {
    const QString id_file = write("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    struct Case {
        const char* name;
        const char* label;
        QString text;
        QStringList faults;
        QStringList lines;
        int bar_steps;
        int failed;
    };
    // 0xF7 = 247 bytes, each "a5".
    const QString group_value = QString("a5").repeated(0xF7);
    // "five digits" has an odd digit count, so it is not whole bytes. "blanks only" is reported
    // against the expected length of 0x02. With the length query unanswered, the message shows the
    // expected length as "0x0".
    const Case cases[] = {
        {"0x prefix", "pan_id", "0x1234", {}, {"Success: Wrote pan_id to Memory"}, 1, 0},
        {"five digits",
         "pan_id",
         "12345",
         {},
         {"The length of pan_id is incorrect.", "The value written should be in terms of bytes."},
         1,
         1},
        {"not hex",
         "pan_id",
         "G",
         {},
         {"The value of pan_id", "should only contain hexadecimal digits."},
         1,
         1},
        {"group table of 247 bytes",
         "group_table",
         group_value,
         {},
         {"Success: Wrote group_table to Memory"},
         1,
         0},
        {"group table whole, 0x142 bytes",
         "group_table",
         QString("5a").repeated(0x142),
         {},
         {"Success: Wrote group_table to Memory"},
         1,
         0},
        {"no reply to the length query",
         "pan_id",
         "1234",
         {"--silent", "2113"},
         {"The length of pan_id is not correct.", "Length should be 0x0 bytes long."},
         1,
         1},
        {"wrong length of a NIB",
         "nib",
         "1234",
         {},
         {"The length of nib is not correct.",
          "Start the NWK (Tools -> Form Network) and try again."},
         1,
         1},
        {"blanks only",
         "pan_id",
         "   ",
         {},
         {"The length of pan_id is not correct.", "Length should be 0x02 bytes long."},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFixture target("target", target_image(), c.faults);
        auto port = open(target);
        FlowContext f = flow(*port);
        log.lines.clear();
        bar.values.clear();

        const WriteResult r = write_from_selections(
            f, {0, 100}, id_file, {{"nib", ""}, {c.label, c.text}, {"channel_list", ""}});

        // error stays false in every case: a value's fault is counted in failed_rows, not as an
        // error of the whole write.
        EXPECT_FALSE(r.error);
        EXPECT_EQ(log.lines, QStringList({kFrozen, kTimestamp}) + c.lines);
        EXPECT_EQ(bar.values.size(), c.bar_steps);
        EXPECT_EQ(r.failed_rows, c.failed);
    }

    // A group table value of 0xF7 bytes, as older files hold it, is written
    // as its first 0xDB bytes; one of the whole 0x142 bytes goes whole, in
    // two pieces at offsets. Each value is settled (a ping) before its line.
    SimFixture target("target", target_image());
    auto port = open(target);
    FlowContext f = flow(*port);
    write_from_selections(f, {0, 100}, id_file,
                          {{"group_table", group_value}, {"pan_id", "0x1234"}});
    const QStringList frames = target.received_frames();
    // Two values give six frames, with the group table's frame and a settling frame between the
    // frames checked at 0 and 3.
    ASSERT_EQ(frames.size(), 6);
    EXPECT_EQ(frames[0], "fe022113420072");
    EXPECT_TRUE(frames[1].startsWith("fedf2109420000db")) << frames[1].toStdString();
    EXPECT_EQ(frames[2], "fe00210120");
    EXPECT_EQ(frames[3], "fe0221138300b3");
    EXPECT_EQ(nv_values(target.memory()).value("0083"), "1234");

    // 0x100 bytes of one fill and 0x42 of another, 0x142 in all. The two fills let the memory
    // check below show if a piece lands at the wrong offset.
    const QString whole = QString("5a").repeated(0x100) + QString("c3").repeated(0x42);
    SimFixture second("second", target_image());
    auto second_port = open(second);
    FlowContext g = flow(*second_port);
    write_from_selections(g, {0, 100}, id_file, {{"group_table", whole}});
    const QStringList pieces = second.received_frames();
    // Four frames: one before the two pieces, the two pieces, then one after.
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_TRUE(pieces[1].startsWith("feff2109420000fb")) << pieces[1].toStdString();
    EXPECT_TRUE(pieces[2].startsWith("fe4b21094200fb47")) << pieces[2].toStdString();
    EXPECT_EQ(nv_values(second.memory()).value("0042"), whole);

    // Reuses the first target's context; a single selection with an empty value leaves nothing to
    // write, which is an error.
    log.lines.clear();
    EXPECT_TRUE(write_from_selections(f, {0, 100}, id_file, {{"pan_id", ""}}).error);
    EXPECT_EQ(log.lines, QStringList({"No content to be written to the device."}));
}
