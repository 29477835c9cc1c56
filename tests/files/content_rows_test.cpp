/*
 * Checks the builders that write rows and headers of NV content and region files. One test
 * compares each built line with its exact text, one compares where the colons of different row
 * kinds fall at a single width, and one builds whole read-flow and clone-flow files, writes them
 * through encode_text into a temp file and runs write_file_format_check on them, expecting no
 * fault, no repair and a keyword list holding just that file's multi-page names.
 */
#include <gtest/gtest.h>

#include "files/content_rows.h"
#include "files/file_checks.h"
#include "files/text_lines.h"
#include "temp_files.h"

namespace {

// Positions of the column separators in a line.
QList<int> colons(const QString& line) {
    // Every index holding ':', in order, so two lines can be compared column by column; a line
    // with no colon gives an empty list.
    QList<int> at;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char(':')) {
            at.append(i);
        }
    }
    return at;
}

// 32 hex characters, used as a long Data value in several rows.
const QString kKey16 = QStringLiteral("00112233445566778899aabbccddeeff");

}  // namespace

TEST(ContentRows, LinesByteForByte) {
    struct Case {
        const char* label;
        QString actual;
        const char* expected;
    };
    // The expected lines show the layout: the name, with its '*' when marked, is padded to width +
    // 5 (width 14: binding_table, 13 characters, plus 6 blanks), and a longer name is written
    // whole; a marked multi-page row's Sys ID piece has one blank more; a two-character Data value
    // in a multi-page row gets two extra blanks, in an OSAL row it does not; IDs are four
    // upper-case hex digits, so 0x1f gives 0x001F; headers pad NV Region the same way, and below
    // width 4 get no blanks, since width + 5 is then at most its 9 characters.
    const QList<Case> cases{
        {"multi-page, plain",
         multi_page_row("binding_table", 14, 0x0002, 0x01, 0x0000, "04", "a1b2c3d4", false),
         "binding_table      : 0x0002       : 0x01      : 0x0000      : 0x04        : a1b2c3d4\n"},
        {"multi-page, marked: Sys ID piece one blank wider",
         multi_page_row("tc_link_key_table", 18, 0x4, 0x1, 0x1f, "10", kKey16, true),
         "tc_link_key_table*     : 0x0004       : 0x01       : 0x001F      : 0x10        : "
         "00112233445566778899aabbccddeeff\n"},
        {"multi-page, plain, one byte",
         multi_page_row("device_list", 11, 3, 1, 2, "01", "7f", false),
         "device_list     : 0x0003       : 0x01      : 0x0002      : 0x01        :   7f\n"},
        {"multi-page, marked, one byte",
         multi_page_row("nwk_security_material", 22, 7, 1, 0, "01", "05", true),
         "nwk_security_material*     : 0x0007       : 0x01       : 0x0000      : 0x01        :   "
         "05\n"},
        {"name longer than the column is written whole",
         multi_page_row("address_manager", 3, 1, 1, 0x1a, "02", "0a0b", false),
         "address_manager: 0x0001       : 0x01      : 0x001A      : 0x02        : 0a0b\n"},
        {"OSAL, plain", osal_row("nib", 3, 0x21, "74", "0102", false),
         "nib     : 0x0021                                  : 0x74        : 0102\n"},
        {"OSAL, empty value", osal_row("group_table", 11, 0x42, "00", "", false),
         "group_table     : 0x0042                                  : 0x00        :  \n"},
        {"OSAL, marked, one byte: no extra blanks",
         osal_row("preconfigured_key_enable", 25, 0x63, "01", "01", true),
         "preconfigured_key_enable*     : 0x0063                                  : 0x01        : "
         "01\n"},
        {"OSAL, id in upper-case hex",
         osal_row("extended_pan_id", 15, 0x2d, "08", "dddddddddddddddd", true),
         "extended_pan_id*    : 0x002D                                  : 0x08        : "
         "dddddddddddddddd\n"},
        {"read-flow header, width below 4", read_flow_header(3),
         "NV Region: Item ID      : Sys ID     : Sub ID      : Length      : Data\n"},
        {"read-flow header, width 14", read_flow_header(14),
         "NV Region          : Item ID      : Sys ID     : Sub ID      : Length      : Data\n"},
        {"clone-flow header, width 18", clone_flow_header(18),
         "NV Region              : Item ID    : Sys ID   : Sub ID    : Length    : Data\n"},
        {"clone-flow header, width below 4", clone_flow_header(2),
         "NV Region: Item ID    : Sys ID   : Sub ID    : Length    : Data\n"},
        {"repaired content header", repaired_content_header(),
         "NV Region: Item ID    : Sub ID    : Length: Data:\n"},
        {"region file header, width 14", region_header(14),
         "NV Region:        Item ID:   Sys ID:  Sub ID:  Entries\n"},
    };
    // The label names the failing case in the test output.
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected)) << c.label;
    }
}

// One width for every row, so only the layout decides where colons fall: marked rows line up with
// the read-flow header, a plain row's third colon sits one place left because its Sys ID piece is
// a blank shorter, and an OSAL row, having no Sys ID or Sub ID, closes its ID where a marked row
// closes Sub ID.
TEST(ContentRows, ColumnsLineUp) {
    const int w = 17;
    const QString marked = multi_page_row("tc_link_key_table", w, 4, 1, 0, "10", kKey16, true);
    const QString plain = multi_page_row("binding_table", w, 2, 1, 0, "04", "a1b2c3d4", false);
    const QString osal = osal_row("nib", w, 0x21, "74", "0102", true);
    // The read-flow header's colons stand above those of marked rows.
    EXPECT_EQ(colons(read_flow_header(w)), colons(marked));
    // A plain row's later columns stand one to the left.
    EXPECT_EQ(colons(plain).mid(0, 2), colons(marked).mid(0, 2));
    EXPECT_EQ(colons(plain).at(2), colons(marked).at(2) - 1);
    // An OSAL row's Length column stands under that of a marked row.
    EXPECT_EQ(colons(osal).at(1), colons(marked).at(3));
}

using WrittenContent = TempFiles;

TEST_F(WrittenContent, FilesInTheWrittenLayoutsPassUnchanged) {
    struct Case {
        const char* label;
        QString text;
        QStringList keys;
    };
    const int plain_width = 13;  // longest selected name, without clone mark
    const int clone_width = 22;  // longest marked name, mark included
    // Each case is a whole file as one flow would write it: header, then OSAL and multi-page rows
    // at one width, marked and plain, with empty and one-byte data.
    const QList<Case> cases{
        {"read flow",
         read_flow_header(plain_width) + osal_row("nib", plain_width, 0x21, "02", "abcd", true) +
             multi_page_row("binding_table", plain_width, 2, 1, 0, "04", "a1b2c3d4", false) +
             multi_page_row("binding_table", plain_width, 2, 1, 1, "01", "7f", false) +
             multi_page_row("device_list", plain_width, 3, 1, 0, "00", "", true) +
             osal_row("group_table", plain_width, 0x42, "00", "", false) +
             osal_row("pan_id", plain_width, 0x83, "01", "01", false),
         {"binding_table", "device_list"}},
        {"clone flow",
         clone_flow_header(clone_width) +
             osal_row("preconfigured_key_enable", clone_width, 0x63, "01", "01", true) +
             multi_page_row("tc_link_key_table", clone_width, 4, 1, 0, "10", kKey16, true) +
             multi_page_row("nwk_security_material", clone_width, 7, 1, 0, "01", "05", true) +
             osal_row("ieee_address", clone_width, 1, "08", "00124b0001020304", true),
         {"tc_link_key_table", "nwk_security_material"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh keyword list for each case, so the names compared below come from this file
        // alone, in the order its multi-page rows give them, with the mark removed.
        keywords_ = MultiPageKeywords();
        const QByteArray bytes = encode_text(c.text);
        const QString p = write("read_content.txt", bytes);
        // False means the check found nothing to report, and the log keeps just the line it held
        // before.
        EXPECT_FALSE(write_file_format_check(log_, p, keywords_));
        EXPECT_EQ(log_.lines, QStringList{"earlier line"});
        // Same bytes back, so the header the builders wrote was accepted and no repair was
        // written.
        EXPECT_EQ(read(p), bytes);
        EXPECT_EQ(keywords_.names(), c.keys);
    }
}
