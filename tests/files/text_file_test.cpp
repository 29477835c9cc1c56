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

using TextFile = TempFiles;

const QByteArray kBom("\xEF\xBB\xBF");
const QStringList kKept{QStringLiteral("earlier line")};

QByteArray platform_text(const char* text) {
    return encode_text(QString::fromLatin1(text));
}

}  // namespace

// Some editors start a UTF-8 file with a byte-order mark. It belongs to no
// line: the first name is read without it, and a header repair keeps it in
// front of the new header.
TEST_F(TextFile, ByteOrderMarkIsNoPartOfTheFirstLine) {
    struct Case {
        const char* label;
        const char* name;
        QByteArray text;       // written after the mark
        QByteArray expected;   // the file afterwards, after its mark
        QStringList keywords;  // the multi-page names the check found
    };
    const QList<Case> cases{
        {"region file with its header",
         "regions.txt",
         "NV Region : Item ID : Sys ID : Sub ID : Entries\ntable : 0x0002 : 0x01 : 0x0000 : 3\n",
         "NV Region : Item ID : Sys ID : Sub ID : Entries\ntable : 0x0002 : 0x01 : 0x0000 : 3\n",
         {"table"}},
        {"region file, first row a multi-page item",
         "regions.txt",
         "*table* : 0x0002 : 0x01 : 0x0000 : 3\nnib : 0x0021\n",
         platform_text("NV Region: Item ID:   Sys ID:  Sub ID:  Entries\n"
                       "*table* : 0x0002 : 0x01 : 0x0000 : 3\nnib : 0x0021\n"),
         {"table"}},
        {"content file with its header",
         "content.txt",
         "NV Region : Item ID : Sys ID : Sub ID : Length : Data\nnib : 0x0021 : 0x01 : ab\n",
         "NV Region : Item ID : Sys ID : Sub ID : Length : Data\nnib : 0x0021 : 0x01 : ab\n",
         {}},
        {"content file, first row a multi-page item",
         "content.txt",
         "tbl : 0x0002 : 0x01 : 0x0000 : 0x01 : ab\r\n",
         platform_text("NV Region: Item ID    : Sub ID    : Length: Data:\n"
                       "tbl : 0x0002 : 0x01 : 0x0000 : 0x01 : ab\n"),
         {"tbl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MultiPageKeywords keywords;
        const QString p = write(c.name, kBom + c.text);
        const bool content = QString::fromLatin1(c.name).startsWith("content");
        const auto check = content ? write_file_format_check : config_file_format_check;
        log_.lines = kKept;
        EXPECT_FALSE(check(log_, p, keywords));
        EXPECT_EQ(log_.lines, kKept);
        EXPECT_EQ(keywords.names(), c.keywords);
        EXPECT_EQ(read(p), kBom + c.expected);
        // The repaired file passes as it is.
        EXPECT_FALSE(check(log_, p, keywords));
        EXPECT_EQ(read(p), kBom + c.expected);

        QStringList lines;
        ASSERT_TRUE(read_text_lines(p, lines));
        EXPECT_FALSE(lines.first().contains(QChar(0xFEFF)));
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.expected).split('\n').first().trimmed());
    }

    // The first character tested for content is the one after the mark.
    const QList<std::pair<QByteArray, bool>> prelim{
        {kBom, true}, {kBom + " nib : 0x0021\n", true}, {kBom + "nib : 0x0021\n", false}};
    for (const auto& [text, fails] : prelim) {
        SCOPED_TRACE(text.toStdString());
        log_.lines = kKept;
        EXPECT_EQ(prelim_file_check(log_, write("marked.txt", text)), fails);
        EXPECT_EQ(log_.lines, fails ? QStringList{"No Content to be read in marked.txt"} : kKept);
    }

    // Only the first mark is dropped: a second one is part of the first name,
    // so a repair that puts the mark back in front of the header leaves a file
    // that reads as it did.
    EXPECT_EQ(decode_text(kBom + kBom + "x"), QString(QChar(0xFEFF)) + "x");
    {
        MultiPageKeywords keywords;
        const QString p = write("doubled.txt", kBom + kBom + ":o]W \n");
        EXPECT_TRUE(config_file_format_check(log_, p, keywords));
        EXPECT_EQ(read(p), kBom + kBom + ":o]W \n");
    }

    // After the mark the text is UTF-8, whatever the platform's encoding.
    EXPECT_EQ(decode_text(kBom + "caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(byte_order_mark(kBom + "x"), kBom);
    EXPECT_TRUE(byte_order_mark("\xEF\xBB"
                                "x")
                    .isEmpty());
}

TEST(ReasonNamingFile, EveryFormOfThePathBecomesTheFileName) {
    const QString dir = QDir::currentPath();
    const QString absolute = dir + "/sub/ro.txt";
    struct Case {
        const char* label;
        QString path;
        QString reason;
        QString expected;
    };
    const QList<Case> cases{
        {"absolute path", absolute, "Existing file " + absolute + " is not writable",
         "Existing file ro.txt is not writable"},
        {"relative path given, absolute in the reason", "sub/ro.txt",
         "Existing file " + absolute + " is not writable", "Existing file ro.txt is not writable"},
        {"relative path in the reason", "sub/ro.txt", "Cannot open sub/ro.txt",
         "Cannot open ro.txt"},
        {"twice, and as the start of a temporary name", absolute,
         absolute + " and " + absolute + ".Ab12Cd", "ro.txt and ro.txt.Ab12Cd"},
        {"native separators", absolute, "Cannot open " + QDir::toNativeSeparators(absolute),
         "Cannot open ro.txt"},
        {"no path in the reason", absolute, "Permission denied", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(reason_naming_file(c.reason, c.path), c.expected);
    }
}

// A repair that cannot replace a read-only file says why without the folder.
TEST_F(TextFile, FailedRepairNamesTheFileOnlyByItsName) {
    const QString p = write("ro.txt", "nib : 0x0021\n");
    ASSERT_TRUE(QFile::setPermissions(
        dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const QStringList lines = as_ordinary_user([&p] {
        MemoryLog log;
        MultiPageKeywords keywords;
        QString error;
        const bool failed = config_file_format_check(log, p, keywords);
        save_file_bytes(p, "x", &error);
        return QStringList{failed ? "failed" : "passed", log.lines.join('|'), error};
    });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "failed");
    EXPECT_TRUE(lines.at(1).startsWith("Could not update ro.txt: ")) << lines.at(1).toStdString();
    for (const QString& message : {lines.at(1), lines.at(2)}) {
        EXPECT_FALSE(message.contains(dir_.path())) << message.toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_EQ(read(p), QByteArray("nib : 0x0021\n"));
}
