/*
 * Checks the simulator's image loading and saving through SimFixture, which starts a simulator on
 * an image file and gives back through memory() the text it saves. The shipped coordinator images
 * must come back byte for byte. They must also hold exactly one row for each listed region and the
 * expected number of rows for each table. A hand-written messy image must save in a sorted form
 * that reloads unchanged, and each malformed image must be refused with an error naming the file
 * and line. image_rows flattens text to trimmed, "|"-joined fields so rows compare regardless of
 * spacing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

// Gives an empty string both for a file that cannot be opened and for an empty one; callers assert
// on emptiness before comparing.
QString file_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// The shipped images are in the saved form, so loading and saving gives them
// back byte for byte; and they hold what a clone needs.
TEST(SimImages, ShippedImagesRoundTripByteForByte) {
    for (const char* name : {"source_coordinator.img", "target_coordinator.img"}) {
        const QString path = SimFixture::shipped_image(name);
        const QString text = file_text(path);
        ASSERT_FALSE(text.isEmpty()) << name;
        SimFixture sim("img", path);
        // Comparing the whole saved text with the file catches any difference in order, case or
        // spacing, not just in values.
        EXPECT_EQ(sim.memory(), text) << name;

        const QStringList rows = image_rows(text);
        // Each prefix pins the name, the item id and, where given, the length, so a prefix without
        // a length only checks that the item is there once.
        for (const char* region :
             {"ieee_address|0x0001|", "nib|0x0021|0x74|", "extended_pan_id|0x002D|0x08|",
              "active_key_info|0x003A|", "alternate_key_info|0x003B|", "group_table|0x0042|0x0142|",
              "preconfigured_key|0x0062|0x10|", "preconfigured_key_enable|0x0063|0x01|",
              "pan_id|0x0083|0x02|", "channel_list|0x0084|0x04|", "tc_link_key_seed|0x0101|"}) {
            // Escaping keeps each "|" literal rather than an alternation, and the "^" anchor stops
            // a prefix from matching a row that merely contains it.
            EXPECT_EQ(
                rows.filter(QRegularExpression("^" + QRegularExpression::escape(region))).size(), 1)
                << name << " " << region;
        }
        // A table's prefix is name, item id and system id, and the count is how many entry rows
        // share it, one per sub id; for example, address_manager must have 32.
        const struct {
            const char* table;
            int entries;
        } tables[] = {
            {"address_manager|0x0001|0x01|", 32}, {"binding_table|0x0002|0x01|", 16},
            {"device_list|0x0003|0x01|", 16},     {"tc_link_key_table|0x0004|0x01|", 16},
            {"aps_key_table|0x0006|0x01|", 16},   {"nwk_security_material|0x0007|0x01|", 12}};
        for (const auto& t : tables) {
            EXPECT_EQ(
                rows.filter(QRegularExpression("^" + QRegularExpression::escape(t.table))).size(),
                t.entries)
                << name << " " << t.table;
        }
    }
    // Here filter matches "ieee_address" anywhere in a row, and the two images' rows must differ.
    EXPECT_NE(image_rows(file_text(SimFixture::shipped_image("source_coordinator.img")))
                  .filter("ieee_address"),
              image_rows(file_text(SimFixture::shipped_image("target_coordinator.img")))
                  .filter("ieee_address"));
}

// A hand-written image in any order, case and spacing, with comments and
// clone marks, saves in the one sorted form, which loads back unchanged.
TEST(SimImages, SavedFormIsSortedAndStable) {
    QTemporaryDir dir;
    // Each line exercises a rule: the comment and blank line are dropped, "tc*" loses its mark,
    // CRLF and upper-case hex are accepted, and the header row with other text is skipped. Short
    // ids such as 0x4 are widened, the length 0x0004 is narrowed to 0x04, and a zero-length item
    // with no data is kept.
    const QString messy = write_file(dir, "messy.img",
                                     "# written by hand\n"
                                     "\n"
                                     "tc* : 0x4 : 0x1 : 0x1 : 0x2 : BEEF\r\n"
                                     "  pan_id :0x0083:0x02:1A2B  \n"
                                     "NV Region : whatever\n"
                                     "tc : 0x0004 : 0x01 : 0x0000 : 0x02 : 0001\n"
                                     "empty : 0x0010 : 0x00 :\n"
                                     "nib : 0x0021 : 0x0004 : 0a0b0c0d\n");
    SimFixture first("messy", messy);
    const QString saved = first.memory();
    // Items come out by id (0x0010, 0x0021, 0x0083), then the tc entries by sub id, 0x0000 before
    // 0x0001, though the file lists them the other way round.
    EXPECT_EQ(
        image_rows(saved),
        QStringList({"empty|0x0010|0x00|", "nib|0x0021|0x04|0a0b0c0d", "pan_id|0x0083|0x02|1a2b",
                     "tc|0x0004|0x01|0x0000|0x02|0001", "tc|0x0004|0x01|0x0001|0x02|beef"}));

    // Loading the saved text and saving again must give the same text.
    const QString again = write_file(dir, "again.img", saved.toUtf8());
    SimFixture second("again", again);
    EXPECT_EQ(second.memory(), saved);
}

TEST(SimImages, BadImageIsRefusedNamingTheLine) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* where;
    };
    const Case cases[] = {
        {"too few fields", "nib : 0x0021 : 0x04\n", "bad.img:1:"},
        {"five fields", "NV Region : x\n\nt : 0x0004 : 0x01 : 0x02 : 0a0b\n", "bad.img:3:"},
        {"data shorter than its length", "a : 0x0001 : 0x01 : 00\nnib : 0x0021 : 0x04 : 0a0b0c\n",
         "bad.img:2:"},
        {"item id without 0x", "nib : 0021 : 0x01 : 00\n", "bad.img:1:"},
        {"item id too wide", "nib : 0x00210 : 0x01 : 00\n", "bad.img:1:"},
        {"system id too wide", "t : 0x0004 : 0x001 : 0x0000 : 0x01 : 00\n", "bad.img:1:"},
        {"sub id not hex", "t : 0x0004 : 0x01 : 0x00g0 : 0x01 : 00\n", "bad.img:1:"},
        {"data not hex", "nib : 0x0021 : 0x02 : 0a0g\n", "bad.img:1:"},
        {"odd number of digits", "nib : 0x0021 : 0x02 : 0a0b0\n", "bad.img:1:"},
        {"item twice", "nib : 0x0021 : 0x01 : 00\n# again\nnib2 : 0x0021 : 0x01 : 01\n",
         "bad.img:3:"},
        {"entry twice", "t : 0x0004 : 0x01 : 0x0000 : 0x01 : 00\nt : 0x4 : 0x1 : 0x0 : 0x1 : 00\n",
         "bad.img:2:"},
        {"entry longer than 255 bytes",
         "t : 0x0004 : 0x01 : 0x0000 : 0x0100 : " + QByteArray(512, '0') + "\n", "bad.img:1:"},
        {"empty name", "* : 0x0021 : 0x01 : 00\n", "bad.img:1:"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = write_file(dir, "bad.img", c.text);
        // A refused image must surface as a std::runtime_error from the SimFixture constructor;
        // getting past it counts as acceptance.
        try {
            SimFixture sim("bad", path);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // A missing file must fail too, with the error naming the path.
    try {
        SimFixture sim("missing", dir.filePath("no-such.img"));
        ADD_FAILURE() << "missing image accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such.img"), std::string::npos) << e.what();
    }
}
