// The description file behind Help > NVM Regions: which lines become rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "files/description_file.h"
#include "qt_print.h"

namespace {

// Joins each row's three fields with '|' so a whole result compares as one list.
QStringList shown(const QVector<DescriptionRow>& rows) {
    QStringList out;
    for (const DescriptionRow& r : rows) {
        out.append(r.first + "|" + r.second + "|" + r.description);
    }
    return out;
}

}  // namespace

// The expected rows show the rule: fields are trimmed, a line with fewer than three non-empty
// fields is dropped, and the description ends at its next colon, as with Network settings.
TEST(DescriptionFile, KeepsLinesWithThreeFieldsAndCutsTheDescriptionAtAColon) {
    const QByteArray text =
        " : 0x0000 : no first field\n"
        "Region : Item : What it holds\n"
        "\n"
        "nib : : no second field\n"
        "pan : 0x0003 :\n"
        "short : 0x0004\n"
        "   \n"
        "nib   : 0x0021 :  Network settings: PAN ID, channel \r\n"
        "keys:0x003A:Key material:extra:more";
    EXPECT_EQ(shown(description_rows(text)),
              QStringList({"Region|Item|What it holds", "nib|0x0021|Network settings",
                           "keys|0x003A|Key material"}));
}

// The UTF-8 byte-order mark is dropped and the rest is read as UTF-8.
TEST(DescriptionFile, AByteOrderMarkIsNotPartOfTheFirstField) {
    const QByteArray text =
        "\xEF\xBB\xBFRegion : Item : Description\nnib : 0x0021 : r\xC3\xA9seau\n";
    EXPECT_EQ(shown(description_rows(text)),
              QStringList({"Region|Item|Description", "nib|0x0021|r\u00e9seau"}));
}

TEST(DescriptionFile, AFileThatCannotBeReadSaysWhy) {
    QTemporaryDir dir;
    QVector<DescriptionRow> rows{{"stale", "row", "here"}};
    QString error;
    // A failed read empties the stale rows and sets a reason.
    EXPECT_FALSE(read_description_file(dir.filePath("missing.txt"), rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A directory fails the same way.
    EXPECT_FALSE(read_description_file(dir.path(), rows, &error));
    EXPECT_FALSE(error.isEmpty());
}
