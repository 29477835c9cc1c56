/*
 * Checks the resource files shipped with the program: the region file must pass the region check
 * byte for byte and list the regions of kRegions in order, the description file must give each of
 * those regions, without its clone mark, a described row under its header, and the default content
 * file must exist and be empty.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "files/file_checks.h"
#include "files/text_lines.h"
#include "temp_files.h"

namespace {

// TESSAREL_RESOURCES_DIR is a string literal joined at compile time, so the tests read the shipped
// files themselves.
QString shipped(const char* name) {
    return QStringLiteral(TESSAREL_RESOURCES_DIR "/") + QString::fromLatin1(name);
}

struct Region {
    const char* name;  // as written, with its clone mark
    const char* item_id;
    bool multi_page;
};

// One entry per row of both shipped files, in file order; the tests compare by index, so an added
// or moved region needs an entry here in the same place.
const QList<Region> kRegions{
    {"ieee_address*", "0x0001", false},
    {"nib*", "0x0021", false},
    {"extended_pan_id*", "0x002D", false},
    {"active_key_info*", "0x003A", false},
    {"alternate_key_info*", "0x003B", false},
    {"group_table", "0x0042", false},
    {"preconfigured_key*", "0x0062", false},
    {"preconfigured_key_enable*", "0x0063", false},
    {"pan_id*", "0x0083", false},
    {"channel_list*", "0x0084", false},
    {"tc_link_key_seed*", "0x0101", false},
    {"address_manager", "0x0001", true},
    {"binding_table", "0x0002", true},
    {"device_list", "0x0003", true},
    {"tc_link_key_table*", "0x0004", true},
    {"aps_key_table", "0x0006", true},
    {"nwk_security_material*", "0x0007", true},
};

using DefaultFiles = TempFiles;

}  // namespace

TEST_F(DefaultFiles, RegionFilePassesUnchanged) {
    const QByteArray original = read(shipped("config_nv_regions.txt"));
    // The check runs on a temp copy, so a repair could never touch the shipped file.
    const QString p = write("config_nv_regions.txt", original);
    EXPECT_FALSE(config_file_format_check(log_, p, keywords_));
    EXPECT_EQ(log_.lines, QStringList{"earlier line"});
    EXPECT_EQ(read(p), original);
    EXPECT_EQ(keywords_.names(),
              QStringList({"address_manager", "binding_table", "device_list", "tc_link_key_table",
                           "aps_key_table", "nwk_security_material"}));

    const QStringList lines = split_text_lines(decode_text(original));
    const int width = max_width_file(lines);
    // 25 is preconfigured_key_enable* with its mark; the shipped header must be exactly what a
    // repair at that width would write.
    EXPECT_EQ(width, 25);
    EXPECT_EQ(lines.value(0) + "\n", region_header(width));

    QList<QStringList> rows;
    for (const QString& line : lines.mid(1)) {
        rows.append(split_fields(line));
    }
    ASSERT_EQ(rows.size(), kRegions.size());
    for (int i = 0; i < rows.size(); ++i) {
        const Region& r = kRegions.at(i);
        SCOPED_TRACE(r.name);
        const QStringList& f = rows.at(i);
        EXPECT_EQ(f.value(0), r.name);
        EXPECT_EQ(f.value(1), r.item_id);
        // OSAL rows hold only name and Item ID; multi-page rows add Sys ID, Sub ID and Entries.
        EXPECT_EQ(f.size(), r.multi_page ? 5 : 2);
        // The multi-page test is a substring test: no OSAL name may hold a keyword.
        EXPECT_EQ(keywords_.matches(f.value(0)), r.multi_page);
        if (r.multi_page) {
            EXPECT_EQ(f.mid(2, 2), QStringList({"0x01", "0x0000"}));
        }
    }
}

TEST_F(DefaultFiles, DescriptionFileHasHeaderAndOneRowPerRegion) {
    const QStringList lines = split_text_lines(decode_text(read(shipped("NV_Descriptions.txt"))));
    ASSERT_EQ(lines.size(), kRegions.size() + 1);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = split_fields(lines.at(i));
        ASSERT_EQ(f.size(), 3) << lines.at(i).toStdString();
        EXPECT_FALSE(f.at(2).isEmpty());
        if (i == 0) {
            EXPECT_EQ(f.mid(0, 2), QStringList({"Region", "Item ID"}));
        } else {
            const Region& r = kRegions.at(i - 1);
            EXPECT_EQ(f.at(0), strip_clone_mark(r.name));
            EXPECT_EQ(f.at(1), r.item_id);
        }
    }
}

TEST(DefaultContentFile, IsEmpty) {
    QFile f(shipped("read_content.txt"));
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.size(), 0);
}
