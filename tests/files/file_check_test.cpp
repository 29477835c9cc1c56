/*
 * Tests the file checks that guard region and content files: prelim_file_check for missing or
 * empty files, region_check and content_check row by row, and the config and write checks that
 * also fill a MultiPageKeywords list, plus max_width_file. Each TEST_F writes its file into the
 * TempFiles directory and preloads the log with kKept. The cases show three outcomes: a failing
 * file gets messages for its first bad row only, mostly in place of what the log held, and keeps
 * its bytes; a passing file keeps its bytes and log; a file lacking its header gets one written
 * above all its lines.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "files/file_checks.h"
#include "files/multi_page_keywords.h"
#include "files/safe_write.h"
#include "files/text_lines.h"
#include "ordinary_user.h"
#include "temp_files.h"

namespace {

using FileCheck = TempFiles;

// An output log that tells appends with and without scrolling apart.
class ScrollLog : public MemoryLog {
public:
    // Every line still reaches lines through MemoryLog::append_line; unscrolled records only lines
    // sent by the no-scroll append, so a test can tell which messages avoided scrolling.
    void append_line_no_scroll(const QString& line) override {
        MemoryLog::append_line(line);
        unscrolled.append(line);
    }
    QStringList unscrolled;
};

// Preloaded into the log before each check: a pass must leave it, and a failure's expected log
// shows whether it was kept.
const QStringList kKept{QStringLiteral("earlier line")};

// The file as a check writes it on this platform.
QByteArray platform_text(const char* text) {
    // Expected repaired bytes, made with encode_text so line ends come out as that function writes
    // them on this platform.
    return encode_text(QString::fromLatin1(text));
}

// Message texts are compared whole; %1 takes the file name.
const QString kSeparatorFile = QStringLiteral("The file %1 is not in the correct format.");
const QString kSeparatorHint =
    QStringLiteral("Make sure to include a separator between row information.");
const QString kFourDigits = QStringLiteral("Make sure it is 0x followed by a four digit value.");
const QString kTwoDigits = QStringLiteral("Make sure it is 0x followed by a two digit value.");

// log is the whole log expected after the check, not the lines added to kKept.
struct FailCase {
    const char* label;
    const char* bad_row;
    QStringList log;
};

// Each bad row stands between a good row and a later bad row; the later one
// must never be reported, and the file must stay as it was.
void expect_first_failure_reported(MemoryLog& log, const QString& path, const FailCase& c,
                                   bool (*check)(OutputLog&, const QString&)) {
    SCOPED_TRACE(c.label);
    const QByteArray before = file_bytes(path);
    // Preloading kKept shows whether the failure replaced the log or added to it; c.log decides
    // which.
    log.lines = kKept;
    // True means the check failed.
    EXPECT_TRUE(check(log, path));
    EXPECT_EQ(log.lines, c.log);
    EXPECT_EQ(file_bytes(path), before);
}

}  // namespace

// Each file holds a good OSAL row, the bad row, then two rows that would fail too, so a message
// about them would show the check went on past its first failure. In a five-field row Item ID is
// checked before Sys ID and must be 0x plus four digits, Sys ID 0x plus two, Sub ID 0x plus four,
// and Entries fails in hex, with a point or empty; the name is trimmed but keeps its '*'; a
// two-field row's Item ID fault has no hint line; three, four and six fields give the count
// message, then the name.
TEST_F(FileCheck, RegionCheckReportsFirstFailingRow) {
    const QString item = QStringLiteral("The Item ID of %1 is not in the correct format.");
    const QString count =
        QStringLiteral("There was not enough/too much information provided for: ");
    const QList<FailCase> cases{
        {"separator", "just a name", {kSeparatorFile.arg("regions.txt"), kSeparatorHint}},
        {"5 fields, Item ID and Sys ID both wrong: Item ID only",
         "table : 0x001 : 0x1 : 0x0000 : 16",
         {item.arg("table"), kFourDigits}},
        {"5 fields, Item ID of 7 characters",
         "table : 0x00001 : 0x01 : 0x0000 : 16",
         {item.arg("table"), kFourDigits}},
        {"5 fields, Item ID without 0x",
         "table : 000001 : 0x01 : 0x0000 : 16",
         {item.arg("table"), kFourDigits}},
        {"Sys ID, name keeps its clone mark",
         "  table*  : 0x0001 : 0x001 : 0x0000 : 16",
         {"The System ID of table* is not in the correct format.", kTwoDigits}},
        {"Sub ID",
         "table : 0x0001 : 0x01 : 0x00000 : 16",
         {"The Sub ID of table is not in the correct format.", kFourDigits}},
        {"Entries in hex",
         "table : 0x0001 : 0x01 : 0x0000 : 0x10",
         {"The entry value for table is incorrect."}},
        {"Entries with a point",
         "table : 0x0001 : 0x01 : 0x0000 : 1.5",
         {"The entry value for table is incorrect."}},
        {"Entries empty",
         "table : 0x0001 : 0x01 : 0x0000 :   ",
         {"The entry value for table is incorrect."}},
        {"5 fields, empty name",
         " : 0x1 : 0x01 : 0x0000 : 4",
         {"The Item ID of  is not in the correct format.", kFourDigits}},
        {"2 fields: one line only",
         "  pan_id*   :  0x83  ",
         {"The Item ID of pan_id* is not in the correct format."}},
        {"3 fields", "  group : 0x0042 : extra", {count, "group"}},
        {"4 fields", "group : 0x0042 : 0x01 : 0x0000", {count, "group"}},
        {"6 fields", "group* : 0x0042 : 0x01 : 0x0000 : 4 : 5", {count, "group*"}},
    };
    for (const FailCase& c : cases) {
        const QString path = write("regions.txt", QByteArray("nib* : 0x0021\n") + c.bad_row +
                                                      "\nanother bad line\nx : 0x1\n");
        expect_first_failure_reported(log_, path, c, region_check);
    }
}

// The first row passes, with Length 0x02 and four data characters. In messages a six-field row's
// name is trimmed, while four-, five- and seven-field rows give it as padded in the file. The
// Length values 0x0001, 0xzz and 0x1 all give the two-characters message, and abc under 0x02 or
// abcd under 0x01 give the data message. The count message has a blank after the slash that the
// region check's lacks.
TEST_F(FileCheck, ContentCheckReportsFirstFailingRow) {
    const QString count =
        QStringLiteral("There was not enough/ too much information provided for: ");
    const QString length = QStringLiteral("The length value for %1 should be two characters long.");
    const QString data =
        QStringLiteral("The data value for %1 does not match the length value specified.");
    const QList<FailCase> cases{
        {"separator", "no separator", {kSeparatorFile.arg("content.txt"), kSeparatorHint}},
        {"6 fields, Item ID",
         "  binding_table*  : 0x02 : 0x1 : 0x0000 : 0x01 : ab",
         {"The Item ID of binding_table* is not in the correct format.", kFourDigits}},
        {"6 fields, Sys ID",
         "binding_table : 0x0002 : 0x1 : 0x0000 : 0x01 : ab",
         {"The System ID of binding_table is not in the correct format.", kTwoDigits}},
        {"6 fields, Sub ID",
         "binding_table : 0x0002 : 0x01 : 0x000 : 0x01 : ab",
         {"The Sub ID of binding_table is not in the correct format.", kFourDigits}},
        {"6 fields, Length of four digits",
         "binding_table : 0x0002 : 0x01 : 0x0000 : 0x0001 : ab",
         {length.arg("binding_table")}},
        {"6 fields, Length not a hex number",
         "binding_table : 0x0002 : 0x01 : 0x0000 : 0xzz : ab",
         {length.arg("binding_table")}},
        {"6 fields, data too short",
         "binding_table : 0x0002 : 0x01 : 0x0000 : 0x02 : abc",
         {data.arg("binding_table")}},
        {"4 fields, Item ID: name as padded in the file",
         "nib*      : 0x21 : 0x01 : ab",
         {"The Item ID of nib*       is not in the correct format."}},
        {"4 fields, Length of one digit", "nib  : 0x0021 : 0x1 : ab", {length.arg("nib  ")}},
        {"4 fields, data too long", "nib : 0x0021 : 0x01 : abcd", {data.arg("nib ")}},
        {"5 fields", "nib   : 0x0021 : 0x01 : ab : cd", {count, "nib   "}},
        {"7 fields", "nib : 1 : 2 : 3 : 4 : 5 : 6", {count, "nib "}},
    };
    for (const FailCase& c : cases) {
        const QString path = write("content.txt", QByteArray("pan_id : 0x0083 : 0x02 : 3412\n") +
                                                      c.bad_row + "\nanother bad line\n");
        expect_first_failure_reported(log_, path, c, content_check);
    }
}

TEST_F(FileCheck, FilesThatPassStayUnchanged) {
    struct Case {
        const char* label;
        const char* name;
        QByteArray text;
        bool (*check)(OutputLog&, const QString&);
    };
    // Each file is empty or opens with a header line, with or without blanks before its colons or
    // a line end, and every row below it, odd ones included, is expected to pass with file and log
    // left as they were.
    const QList<Case> cases{
        {"empty region file", "regions.txt", "", region_check},
        {"region file with header, odd rows that pass untested", "regions.txt",
         "NV Region: Item ID: Sys ID: Sub ID: Entries\n"
         "nib*   :   0x0021   \n"
         "\n"
         "   \t \n"
         " : 0x0009\n"
         " NV Region : a : b : c : d\n"
         "table  : 0x0002 : 0x01 : 0x0000 : 016\n",
         region_check},
        {"header with blanks before its colon, CRLF kept", "regions.txt",
         "  NV Region  : Item ID : Sys ID : Sub ID : Entries\r\nnib : 0x0021\r\n", region_check},
        {"header only, no line end", "regions.txt",
         "NV Region:Item ID:   Sys ID:  Sub ID:  Entries", region_check},
        {"content file: every kind of row that passes", "content.txt",
         "NV Region : Item ID : Sys ID : Sub ID : Length : Data\n"
         "table* : 0x0002 : 0x01 : 0x0000 : 0x01 : abc\n"
         "table  : 0x0002 : 0x01 : 0x0001 : 0x001 : ab\n"
         "nib    : 0x0021 : 0x0001 : 12\n"
         "pan_id : 0x0083 : 0x00 :\n"
         "\n"
         "just : two\n"
         "a : b : c\n"
         " : junk : junk : junk\n"
         "NV Region : x : y : z : w : v\n",
         content_check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = write(c.name, c.text);
        log_.lines = kKept;
        EXPECT_FALSE(c.check(log_, p));
        EXPECT_EQ(log_.lines, kKept);
        EXPECT_EQ(read(p), c.text);
    }
}

// A file with no header gets one written above all its lines: region_header at the width from
// max_width_file, or repaired_content_header for content files. CRLF and CR line ends become what
// encode_text writes, the last line gets one, and bytes that are not valid text are kept as they
// were. NV Region: is 10 characters padded to width + 4, so channel_list, 12 characters, gives 16
// and 6 blanks, and a width of 6 or less gives none.
TEST_F(FileCheck, HeaderRepairWritesHeaderThenEveryLine) {
    struct Case {
        const char* label;
        const char* name;
        QByteArray input;
        QByteArray expected;
    };
    // An old header whose last title is Count is not taken as the header and stays below the new
    // one; width 14 comes from address_table*, its mark counted.
    const QList<Case> cases{
        {"width 14", "regions.txt", "address_table* : 0x0001 : 0x01 : 0x0000 : 32\nnib : 0x0021\n",
         platform_text("NV Region:        Item ID:   Sys ID:  Sub ID:  Entries\n"
                       "address_table* : 0x0001 : 0x01 : 0x0000 : 32\nnib : 0x0021\n")},
        {"width 6: W + 4 is 10, no blanks", "regions.txt", "pan_id : 0x0083\n",
         platform_text("NV Region:Item ID:   Sys ID:  Sub ID:  Entries\npan_id : 0x0083\n")},
        {"width 7: one blank", "regions.txt", "pan_id* : 0x0083\n",
         platform_text("NV Region: Item ID:   Sys ID:  Sub ID:  Entries\npan_id* : 0x0083\n")},
        {"width 3, last line without line end", "regions.txt", "nib : 0x0021",
         platform_text("NV Region:Item ID:   Sys ID:  Sub ID:  Entries\nnib : 0x0021\n")},
        {"CRLF and CR line ends", "regions.txt", "nib* : 0x0021\r\n\r\npan_id : 0x0083\rab:0x0001",
         platform_text("NV Region:Item ID:   Sys ID:  Sub ID:  Entries\n"
                       "nib* : 0x0021\n\npan_id : 0x0083\nab:0x0001\n")},
        {"first line blank", "regions.txt", "  \nchannel_list : 0x0084\n",
         platform_text("NV Region:      Item ID:   Sys ID:  Sub ID:  Entries\n"
                       "  \nchannel_list : 0x0084\n")},
        {"old header lacks a title: kept below the new one", "regions.txt",
         "NV Region : Item ID : Sys ID : Sub ID : Count\nnib : 0x0021\n",
         platform_text("NV Region:Item ID:   Sys ID:  Sub ID:  Entries\n"
                       "NV Region : Item ID : Sys ID : Sub ID : Count\nnib : 0x0021\n")},
        {"bytes of another encoding are kept", "regions.txt", "caf\xe9 : 0x0001\n",
         platform_text("NV Region:Item ID:   Sys ID:  Sub ID:  Entries\n") +
             QByteArray("caf\xe9 : 0x0001") + platform_text("\n")},
        {"content rows without header", "content.txt",
         "nib : 0x0021 : 0x01 : ab\r\ntable* : 0x0002 : 0x01 : 0x0000 : 0x00 :",
         platform_text("NV Region: Item ID    : Sub ID    : Length: Data:\n"
                       "nib : 0x0021 : 0x01 : ab\ntable* : 0x0002 : 0x01 : 0x0000 : 0x00 :\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = write(c.name, c.input);
        // The file name's prefix picks which check runs.
        const bool content = QString::fromLatin1(c.name).startsWith("content");
        const auto check = content ? content_check : region_check;
        log_.lines = kKept;
        // False with the log unchanged: a repair is not a failure and reports nothing.
        EXPECT_FALSE(check(log_, p));
        EXPECT_EQ(log_.lines, kKept);
        EXPECT_EQ(read(p), c.expected);
        // The repaired file passes as it is.
        EXPECT_FALSE(check(log_, p));
        EXPECT_EQ(read(p), c.expected);
    }
}

// Shows which rows add names: five-field region rows and six-field content rows, with surrounding
// '*' stripped; names that are empty or only '*' and blanks add nothing, nor do two-field region
// rows, and a name already listed is not listed again.
TEST_F(FileCheck, KeywordListGrowsAcrossFilesWithoutRepeats) {
    keywords_.add(QStringLiteral("kept"));
    const QStringList& keys = keywords_.names();

    const QString regions = write("regions.txt",
                                  "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
                                  "*address_manager** : 0x0001 : 0x01 : 0x0000 : 32\n"
                                  "  binding_table    : 0x0002 : 0x01 : 0x0000 : 16\n"
                                  "nib* : 0x0021\n"
                                  " : 0x0009 : 0x01 : 0x0000 : 4\n"
                                  "*** : 0x0009 : 0x01 : 0x0000 : 4\n"
                                  "* * : 0x0009 : 0x01 : 0x0000 : 4\n");
    EXPECT_FALSE(config_file_format_check(log_, regions, keywords_));
    EXPECT_EQ(keys, QStringList({"kept", "address_manager", "binding_table"}));

    const QString content = write("content.txt",
                                  "binding_table* : 0x0002 : 0x01 : 0x0000 : 0x01 : ab\n"
                                  "device_list    : 0x0003 : 0x01 : 0x0000 : 0x00 :\n"
                                  " : 0x0003 : 0x01 : 0x0000 : 0x00 :\n"
                                  "address_manager : 0x0021 : 0x01 : ab\n");
    EXPECT_FALSE(write_file_format_check(log_, content, keywords_));
    EXPECT_EQ(keys, QStringList({"kept", "address_manager", "binding_table", "device_list"}));

    // A failing 5- or 6-field row still adds its name; rows after it add nothing.
    const QString bad_regions = write("bad_regions.txt",
                                      "aps_key_table : 0x06 : 0x01 : 0x0000 : 16\n"
                                      "later_table : 0x0008 : 0x01 : 0x0000 : 16\n");
    // Both checks fail here: on Item ID 0x06 in the region row and, in the content row, on data ab
    // under Length 0x10.
    EXPECT_TRUE(config_file_format_check(log_, bad_regions, keywords_));
    const QString bad_content = write("bad_content.txt",
                                      "tc_link_key_table* : 0x0004 : 0x01 : 0x0000 : 0x10 : ab\n"
                                      "later_list : 0x0009 : 0x01 : 0x0000 : 0x00 :\n");
    EXPECT_TRUE(write_file_format_check(log_, bad_content, keywords_));
    EXPECT_EQ(keys, QStringList({"kept", "address_manager", "binding_table", "device_list",
                                 "aps_key_table", "tc_link_key_table"}));
}

// add trims '*' from both ends and skips names left with nothing but blanks, and names already
// listed; matches is a case-sensitive substring test, so binding_table_ext and old_binding_table*
// match while binding and Binding_Table do not, and an empty list or an empty name matches
// nothing.
TEST(MultiPageKeywords, SubstringMatchAndOneEntryPerName) {
    MultiPageKeywords keys;
    EXPECT_FALSE(keys.matches("binding_table"));
    EXPECT_FALSE(keys.matches(""));
    for (const char* name : {"*binding_table**", "binding_table", "**", "* *", ""}) {
        keys.add(name);
    }
    EXPECT_EQ(keys.names(), QStringList{"binding_table"});
    struct Case {
        const char* name;
        bool multi_page;
    };
    for (const Case& c : {Case{"binding_table", true}, Case{"binding_table_ext", true},
                          Case{"old_binding_table*", true}, Case{"binding", false},
                          Case{"Binding_Table", false}, Case{"", false}}) {
        EXPECT_EQ(keys.matches(c.name), c.multi_page) << c.name;
    }

    // Many names, each met twice: listed once, in the order first met.
    MultiPageKeywords many;
    QStringList expected;
    // 20000 names, then each again with a mark in reverse order: the list must keep first-met
    // order and drop every repeat.
    for (int i = 0; i < 20000; ++i) {
        expected.append(QStringLiteral("table_%1").arg(i));
    }
    for (const QString& name : expected) {
        many.add(name);
    }
    for (auto it = expected.crbegin(); it != expected.crend(); ++it) {
        many.add(QLatin1Char('*') + *it);
    }
    EXPECT_EQ(many.names(), expected);
}

// The width is the longest trimmed text before a line's first colon, clone mark counted, or the
// whole trimmed line when it has no colon; any line holding NV Region is skipped, and no counted
// line gives 0.
TEST(MaxWidthFile, NameColumnWidth) {
    struct Case {
        const char* label;
        QStringList lines;
        int width;
    };
    const QList<Case> cases{
        {"no lines", {}, 0},
        {"header only", {"NV Region:        Item ID:   Sys ID:  Sub ID:  Entries"}, 0},
        {"blank lines only", {"", "   "}, 0},
        {"names stripped, clone mark counted",
         {"nib* : 0x0021", "  address_manager  : 0x0001 : 0x01 : 0x0000 : 32",
          "preconfigured_key_enable* : 0x0063"},
         25},
        {"a line without colon counts whole", {"  no colon  ", "ab : 1"}, 8},
        {"any text holding NV Region is left out", {"x NV Region y : 1", "ab : c"}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(max_width_file(c.lines), c.width) << c.label;
    }
}

// A missing file, a zero-byte file and a file whose first character is a blank, line end or tab
// all fail, each with one message replacing the log; a file with content passes and leaves the log
// alone.
TEST_F(FileCheck, PrelimFileCheck) {
    struct Case {
        const char* label;
        const char* name;
        const char* text;  // nullptr: no file
        bool failed;
        QStringList log;
    };
    const QList<Case> cases{
        {"missing",
         "nothere.txt",
         nullptr,
         true,
         {"File nothere.txt was not found. Place file in directory and re-try."}},
        {"zero bytes", "empty.txt", "", true, {"No Content to be read in empty.txt"}},
        {"first character a blank",
         "blank.txt",
         " nib : 0x0021\n",
         true,
         {"No Content to be read in blank.txt"}},
        {"first character a line end",
         "newline.txt",
         "\nnib : 0x0021\n",
         true,
         {"No Content to be read in newline.txt"}},
        {"first character a tab",
         "tab.txt",
         "\tnib : 0x0021\n",
         true,
         {"No Content to be read in tab.txt"}},
        {"content", "content.txt", "nib : 0x0021", false, kKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = c.text ? write(c.name, c.text) : path(c.name);
        log_.lines = kKept;
        EXPECT_EQ(prelim_file_check(log_, p), c.failed);
        EXPECT_EQ(log_.lines, c.log);
        // Expected true exactly in the case where no file was written.
        EXPECT_EQ(file_in_path(p), c.text == nullptr);
    }
}

// content.TXT and content.csv both fail with one message added after the kept line through the
// no-scroll append; a missing or empty file gets its own message instead, in place of the log, so
// those are tested before the extension.
TEST_F(FileCheck, ContentExtensionIsTestedAfterMissingAndEmpty) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        QStringList log;
    };
    const QString wrong = QStringLiteral("The file chosen did not have the correct extension.");
    const QList<Case> cases{
        {"content.TXT", "nib : 0x0021 : 0x01 : ab\n", {"earlier line", wrong}},
        {"content.csv", "nib : 0x0021 : 0x01 : ab\n", {"earlier line", wrong}},
        {"missing.csv",
         nullptr,
         {"File missing.csv was not found. Place file in directory and re-try."}},
        {"empty.csv", "", {"No Content to be read in empty.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollLog log;
        log.lines = kKept;
        const QString p = c.text ? write(c.name, c.text) : path(c.name);
        EXPECT_TRUE(write_file_format_check(log, p, keywords_));
        EXPECT_EQ(log.lines, c.log);
        EXPECT_EQ(log.unscrolled, c.log.contains(wrong) ? QStringList{wrong} : QStringList{});
    }
}

TEST_F(FileCheck, UnreadableFileIsOneLineNamingIt) {
    // Skipped when ran_as_ordinary_user() is true, as in the next two tests.
    if (ran_as_ordinary_user()) {
        return;
    }
    // A directory named like a text file: it exists but cannot be read as one.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.txt"));
    const QString folder = path("folder.txt");
    const QString locked = write("locked.txt", "nib : 0x0021\n");
    // No permissions at all on the file.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    struct Case {
        const char* label;
        bool (*check)(OutputLog&, const QString&);
        QString path;
    };
    const QList<Case> cases{
        {"prelim, folder", prelim_file_check, folder},
        {"region check, folder", region_check, folder},
        {"content check, folder", content_check, folder},
        {"region check, missing file", region_check, path("gone.txt")},
        {"region check, no read permission", region_check, locked},
        {"content check, no read permission", content_check, locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log_.lines = kKept;
        // Each case, region_check on a missing file included, reports one Could not read line,
        // with the file name and a reason, in place of the kept line.
        EXPECT_TRUE(c.check(log_, c.path));
        ASSERT_EQ(log_.line_count(), 1);
        EXPECT_TRUE(log_.lines.at(0).startsWith(
            QStringLiteral("Could not read %1: ").arg(file_name_of(c.path))))
            << log_.lines.at(0).toStdString();
    }
}

// A check that needs no repair writes nothing, so a file it may not write
// passes.
TEST_F(FileCheck, ReadOnlyFileThatNeedsNoRepairPasses) {
    if (ran_as_ordinary_user()) {
        return;
    }
    const QByteArray text = "NV Region: Item ID: Sys ID: Sub ID: Entries\nnib : 0x0021\n";
    const QString p = write("regions.txt", text);
    // Read permission only, so any write would fail and show up as a failure.
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_FALSE(config_file_format_check(log_, p, keywords_));
    EXPECT_EQ(log_.lines, kKept);
    EXPECT_EQ(read(p), text);
}

TEST_F(FileCheck, FailedRepairLeavesFileAsItWas) {
    if (ran_as_ordinary_user()) {
        return;
    }
    QString error;
    // Saving into a folder that does not exist fails and gives a reason.
    EXPECT_FALSE(save_file_bytes(path("no_such_folder/regions.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    const QString p = write("repair.txt", "nib : 0x0021\n");
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    // This file lacks a header, so the check needs a repair it cannot write: it fails with one
    // Could not update line and the file keeps its bytes.
    EXPECT_TRUE(config_file_format_check(log_, p, keywords_));
    ASSERT_EQ(log_.line_count(), 1);
    EXPECT_TRUE(log_.lines.at(0).startsWith("Could not update repair.txt: "))
        << log_.lines.at(0).toStdString();
    EXPECT_EQ(read(p), QByteArray("nib : 0x0021\n"));
}

TEST_F(FileCheck, BinaryBytesDoNotCrash) {
    // Fourteen bytes with zero bytes inside, so the length is given; without it the array would
    // end at the first zero byte.
    const QByteArray junk("\xff\xfe\x00n\xe2\n\xf0\x9f\r:\x80\x00:\xc3", 14);
    for (const char* name : {"regions.txt", "content.txt"}) {
        const QString p = write(name, junk);
        // Passes, since the first byte is not a blank, line end or tab.
        EXPECT_FALSE(prelim_file_check(log_, p));
        EXPECT_TRUE(config_file_format_check(log_, p, keywords_));  // text without separator
        EXPECT_TRUE(write_file_format_check(log_, p, keywords_));
        // Neither failing check changes the file.
        EXPECT_EQ(read(p), junk);
    }
}

// A check gives the same answer on the file it repaired as on the file it was
// given: what reads as a file's lines before the repair reads the same after
// it. Files a fuzzing run found: a byte-order mark, bare CR line ends and a
// lone lead byte at the very end, which a decoder that waits for the rest of
// the character would drop on the first reading but not on the second.
TEST_F(FileCheck, ACheckAgreesWithItselfAfterItsRepair) {
    const QByteArray inputs[] = {
        QByteArray("\xef\xbb\xbf:\r\r\r\r\r\r            \xef", 23),
        QByteArray("a : 0x0001\r\rb : 0x0002\r", 23),
        QByteArray(":\r            \xc3", 15),
    };
    for (const QByteArray& input : inputs) {
        // Each input goes through both checks, written under the matching file name.
        for (const bool content : {false, true}) {
            const QString p = write(content ? "content.txt" : "regions.txt", input);
            const auto check = [&] {
                return content ? write_file_format_check(log_, p, keywords_)
                               : config_file_format_check(log_, p, keywords_);
            };
            // The first run may repair; the second must give the same answer on what the first
            // left and write nothing further, and a failing first run must have left the input
            // untouched.
            const bool first = check();
            const QByteArray after_first = read(p);
            const QStringList first_lines = log_.lines;
            EXPECT_EQ(check(), first) << input.toHex().toStdString() << " content " << content;
            EXPECT_EQ(read(p), after_first) << "a repaired file needs no second repair";
            if (first) {
                EXPECT_EQ(after_first, input) << "a file that fails is left as it was";
            }
            log_.lines.clear();
        }
    }
}
