// The reading flows against a simulated source coordinator: which regions
// they read, in which order, the rows and bar values they give, what they
// count as not read, and that a failed read leaves the earlier content file
// as it was.
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileDevice>

#include "files/content_rows.h"
#include "files/text_lines.h"
#include "flow_bench.h"
#include "operations/reading_flows.h"

namespace {

// The content file before each read: a header and one old row. A successful read replaces it, and
// a failed one must leave it byte for byte.
const QByteArray kEarlier = "NV Region : Item ID : Length : Data\nold : 0x0001 : 0x01 : 42\n";
// The last log line of a successful read. The backup name is built from the bench's fixed clock,
// so it is the same on every run.
const QString kKept = "Earlier content kept as backups/read_content-20261215-100000.txt";

// The content a read of the region file's rows gives from a memory: the
// rows of `regions` (clone marks removed), in file order.
QString expected_content(const QStringList& region_lines, const NvValues& memory,
                         const QStringList& regions, int width, bool clone) {
    // The width comes from the caller as the length of the longest name among the expected rows.
    // For example, 17 for tc_link_key_table, or 22 for nwk_security_material* with its mark in the
    // clone case.
    QString text = clone ? clone_flow_header(width) : read_flow_header(width);
    for (const QString& line : region_lines) {
        const QStringList f = split_fields(line);
        const QString name = strip_clone_mark(f[0]);
        // This skips the header row and every unselected region. The mark is stripped first, so
        // ieee_address* matches a selection of ieee_address.
        if (f[0] == "NV Region" || !regions.contains(name)) {
            continue;
        }
        // In a clone read every row is written as marked; otherwise a row keeps the mark it has in
        // the region file.
        const bool marked = clone || f[0].contains('*');
        // The Item ID is read as hex after its 0x prefix, so 0x0084 gives 132.
        const int item = f[1].mid(2).toInt(nullptr, 16);
        // Five fields make a multi-page row. The last field is the entry count, and each entry is
        // looked up as 01/, the hex_key of the Item ID, /, and the sub as four hex digits, all
        // upper-cased. For example, 2 entries look up subs 0000 and 0001.
        if (f.size() == 5) {
            for (int sub = 0; sub < f[4].toInt(); ++sub) {
                const QString key = QStringLiteral("01/%1/%2")
                                        .arg(hex_key(f[1]))
                                        .arg(sub, 4, 16, QLatin1Char('0'))
                                        .toUpper();
                const QString value = memory.value(key);
                // The length field is the value's byte count in two hex digits: a value of 16 hex
                // characters gives 08.
                const QString length =
                    QStringLiteral("%1").arg(value.size() / 2, 2, 16, QChar('0'));
                text += multi_page_row(name, width, item, 1, sub, length, value, marked);
            }
        } else {
            // Whole, also where one read carries less (the 0x142-byte group
            // table is read at offsets).
            const QString value = memory.value(hex_key(f[1]));
            const QString length = QStringLiteral("%1").arg(value.size() / 2, 2, 16, QChar('0'));
            text += osal_row(name, width, item, length, value, marked);
        }
    }
    return text;
}

// Builds the selection list as the window offers it: All Regions first, then each region name
// without its mark. The header row and rows with fewer than two fields are left out.
QStringList listed(const QStringList& region_lines) {
    QStringList names{"All Regions"};
    for (const QString& line : region_lines) {
        const QStringList f = split_fields(line);
        if (f.size() >= 2 && f[0] != "NV Region") {
            names.append(strip_clone_mark(f[0]));
        }
    }
    return names;
}

// Two multi-page rows, with 2 and 3 entries, and three OSAL rows; three of the five rows carry the
// clone mark.
const char* kFiveRegions =
    "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
    "ieee_address*     : 0x0001\n"
    "pan_id            : 0x0083\n"
    "tc_link_key_table : 0x0004 : 0x01 : 0x0000 : 2\n"
    "channel_list*     : 0x0084\n"
    "nwk_security_material* : 0x0007 : 0x01 : 0x0000 : 3\n";

}  // namespace

using ReadingFlows = FlowBench;

TEST_F(ReadingFlows, AllRegionsGivesWhatTheSourceHoldsRowForRow) {
    const QString id_file = write("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    const QString content = write("read_content.txt", kEarlier);
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);
    const QStringList lines = split_text_lines(file_text(id_file));

    // Selecting All Regions together with nib reads every listed region, since r.regions equals
    // the list without its first entry.
    const ReadResult r =
        read_from_selections(f, {0, 100}, id_file, content, {"All Regions", "nib"}, listed(lines));

    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.failed_regions.isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_EQ(r.regions, listed(lines).mid(1));
    EXPECT_EQ(file_text(content),
              expected_content(lines, nv_values(file_text(source_image())), r.regions,
                               QString("preconfigured_key_enable").size(), false));
    EXPECT_EQ(log.lines.mid(0, 2),
              QStringList(
                  {"While in operation this window will be frozen until completion.", kTimestamp}));
    // The frozen notice and timestamp, a line per region, and the earlier
    // content kept.
    EXPECT_EQ(log.lines.size(), 2 + 17 + 1);
    EXPECT_EQ(log.lines.last(), kKept);
    // One bar value per region, ending at the upper bound of the 0 to 100 range.
    EXPECT_EQ(bar.values.size(), 17);
    EXPECT_DOUBLE_EQ(bar.values.last(), 100);
}

// The regions are read in the order of the file, whatever the order of the
// selection; the bar shows one step per region.
TEST_F(ReadingFlows, TwoRegionsOutOfFiveInFileOrder) {
    const QString id_file = write("regions.txt", kFiveRegions);
    const QString content = write("read_content.txt", kEarlier);
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);
    const QStringList lines = split_text_lines(file_text(id_file));

    const ReadResult r = read_from_selections(f, {0, 100}, id_file, content,
                                              {"tc_link_key_table", "ieee_address"}, listed(lines));

    EXPECT_FALSE(r.error);
    // With the range 0 to 100 split over two regions, each step adds 50.
    EXPECT_EQ(bar.values, QList<double>({50, 100}));
    EXPECT_EQ(file_text(content),
              expected_content(lines, nv_values(file_text(source_image())),
                               {"ieee_address", "tc_link_key_table"}, 17, false));
    EXPECT_EQ(log.lines.mid(2), QStringList({"Success: Data Read for ieee_address",
                                             "Success: Data Read for  tc_link_key_table", kKept}));
}

TEST_F(ReadingFlows, CloneReadTakesTheMarkedRowsOnly) {
    // One more marked OSAL row makes four marked regions out of six.
    const QString id_file =
        write("regions.txt", QByteArray(kFiveRegions) + "extended_pan_id* : 0x002D\n");
    const QString content = write("read_content.txt", kEarlier);
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);
    const QStringList lines = split_text_lines(file_text(id_file));

    const ReadResult r = clone_content_read(f, {0, 50}, id_file, content);

    EXPECT_FALSE(r.error);
    // Only the marked rows are read, in file order, with their marks removed from the names.
    EXPECT_EQ(r.regions, QStringList({"ieee_address", "channel_list", "nwk_security_material",
                                      "extended_pan_id"}));
    // The range 0 to 50 split over four regions gives steps of 12.5.
    EXPECT_EQ(bar.values, QList<double>({12.5, 25, 37.5, 50}));
    EXPECT_EQ(file_text(content),
              expected_content(lines, nv_values(file_text(source_image())), r.regions,
                               QString("nwk_security_material*").size(), true));
}

// A failed read flow leaves the earlier content file byte for byte, and no
// temporary file beside it.
TEST_F(ReadingFlows, AFailedReadKeepsTheEarlierContentFile) {
    struct Case {
        const char* name;
        QByteArray regions;
        bool clone;
        QStringList faults;
        QStringList selected;
        QStringList lines;  // the log after the flow
    };
    const QByteArray good = kFiveRegions;
    // Every case must end with error set and the content file untouched. The expected lines are a
    // prefix of the log, so an empty list asserts nothing about it.
    const Case cases[] = {
        {"region file fails its check",
         "NV Region : Item ID\nieee_address : 0x01\n",
         false,
         {},
         {"ieee_address"},
         {"The Item ID of ieee_address is not in the correct format."}},
        {"clone: region file fails its check",
         "NV Region : Item ID\nieee_address* : 0x01\n",
         true,
         {},
         {},
         {"The Item ID of ieee_address* is not in the correct format."}},
        {"region file empty",
         "",
         false,
         {},
         {"ieee_address"},
         {"No Content to be read in regions.txt"}},
        {"nothing selected", good, false, {}, {}, {}},
        {"region file holds only its header",
         "NV Region : Item ID : Sys ID : Sub ID : Entries\n",
         false,
         {},
         {"ieee_address"},
         {}},
        {"clone: no marked region",
         "NV Region : Item ID\npan_id : 0x0083\n",
         true,
         {},
         {},
         {"No data to read from. Check the regions.txt",
          "To clone data make sure the region name ends with a *"}},
        {"no region could be read",
         good,
         false,
         {"--status", "2108=02", "--status", "2133=0a"},
         {"ieee_address", "pan_id", "tc_link_key_table"},
         {"While in operation this window will be frozen until completion.", kTimestamp,
          "Failure: Could not read ieee_address (610802)",
          "Failure: Could not read pan_id (610802)",
          "Failure: Could not read from: tc_link_key_table",
          "No region could be read. read_content.txt keeps its earlier content."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the file listing at the end sees only this case's two
        // files.
        QTemporaryDir folder;
        const QString id_file = folder.filePath("regions.txt");
        const QString content = folder.filePath("read_content.txt");
        {
            QFile a(id_file), b(content);
            ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
            a.write(c.regions);
            b.write(kEarlier);
        }
        SimFixture source("source", source_image(), c.faults);
        auto port = open(source);
        FlowContext f = flow(*port);
        // The bench log is shared across cases, so it is cleared before each flow.
        log.lines.clear();
        const QStringList lines = split_text_lines(QString::fromLatin1(c.regions));
        const ReadResult r = c.clone ? clone_content_read(f, {0, 50}, id_file, content)
                                     : read_from_selections(f, {0, 100}, id_file, content,
                                                            c.selected, listed(lines));
        EXPECT_TRUE(r.error);
        EXPECT_EQ(log.lines.mid(0, c.lines.size()), c.lines);
        EXPECT_EQ(file_text(content).toLatin1(), kEarlier);
        // Hidden files are listed too, so a temporary file left beside the content, dotted or not,
        // would fail this check.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"read_content.txt", "regions.txt"}));
    }
}

// The new content takes the place of the old with the old file's
// permissions; a missing content file is not created.
TEST_F(ReadingFlows, TheNewContentKeepsThePermissionsAndNoFileIsCreated) {
    const QString id_file = write("regions.txt", kFiveRegions);
    const QString content = write("read_content.txt", kEarlier);
    // Read and write for the owner and read for the group; others get nothing.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(content, mode));
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);
    EXPECT_FALSE(read_from_selections(f, {0, 100}, id_file, content, {"pan_id"}, {}).error);
    EXPECT_TRUE(file_text(content).contains("pan_id"));
    // Owner, group and others; the bits for the current user repeat the owner's.
    EXPECT_EQ(QFile::permissions(content) & QFileDevice::Permissions(0x7077), mode);

    log.lines.clear();
    const QString missing = path("gone.txt");
    // A missing content file is an error for both flows, and neither flow creates it.
    EXPECT_TRUE(read_from_selections(f, {0, 100}, id_file, missing, {"pan_id"}, {}).error);
    EXPECT_EQ(log.lines, QStringList({"File gone.txtwas not found"}));
    log.lines.clear();
    EXPECT_TRUE(clone_content_read(f, {0, 50}, id_file, missing).error);
    EXPECT_EQ(log.lines, QStringList({"File gone.txtwas not found"}));
    EXPECT_FALSE(QFile::exists(missing));
}

// A read run by root leaves the content file it replaces with the file's
// owner and group, so that they can still read and write it.
TEST_F(ReadingFlows, ARootReadLeavesTheFileItsOwners) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root makes a file another's";
    }
    const QString id_file = write("regions.txt", kFiveRegions);
    const QString content = write("read_content.txt", kEarlier);
    const QByteArray name = QFile::encodeName(content);
    // Hands the file to another user and group, so the replacement must take over these ids rather
    // than keep the root ids of the process that writes it.
    ASSERT_EQ(chown(name.constData(), 65534, 65533), 0);
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);
    EXPECT_FALSE(read_from_selections(f, {0, 100}, id_file, content, {"pan_id"}, {}).error);
    ASSERT_TRUE(file_text(content).contains("pan_id"));
    struct stat after {};
    ASSERT_EQ(stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65533u);
}

// What was not read, or not whole, is counted once per region and named in
// a failure line, never in a success line; the rest is read and kept.
TEST_F(ReadingFlows, RegionsNotReadAreCounted) {
    const QString id_file = write("regions.txt", kFiveRegions);
    const QString content = write("read_content.txt", kEarlier);
    // Three faults, each aimed at a single request of a different region: a bad status, no reply,
    // and a reply that fails its check.
    SimFixture source(
        "source", source_image(),
        {"--status", "2108/0001=05", "--silent", "2132/0004", "--bad-fcs", "2133/0007/0001"});
    auto port = open(source);
    FlowContext f = flow(*port);
    const QStringList lines = split_text_lines(file_text(id_file));

    const ReadResult r =
        read_from_selections(f, {0, 100}, id_file, content, {"All Regions"}, listed(lines));

    // Partial failures are not an error: the flow succeeds, writes what it read, and lists each
    // failed region once.
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.failed_regions,
              QStringList({"ieee_address", "tc_link_key_table", "nwk_security_material"}));
    EXPECT_EQ(log.lines.mid(2),
              QStringList({"Failure: Could not read ieee_address (status 05)",
                           "Success: Data Read for pan_id",
                           "Failure: Could not read the length of tc_link_key_table",
                           "Success: Data Read for channel_list",
                           "Failure: Could not read nwk_security_material entry 0x0001 (reply "
                           "failed its check)",
                           kKept}));
    // The bar still steps once for each of the five regions, whether it was read or not.
    EXPECT_EQ(bar.values.size(), 5);
    const QString text = file_text(content);
    EXPECT_TRUE(text.contains("pan_id") && text.contains("channel_list*"));
    // Of the three entries of nwk_security_material, the one whose reply failed its check is left
    // out, so two rows remain.
    EXPECT_EQ(text.count("nwk_security_material*"), 2);
}

// A name that holds a multi-page keyword on a row with only an Item ID is
// read as an OSAL item.
TEST_F(ReadingFlows, AKeywordNameOnAnOsalRowIsReadAsAnOsalItem) {
    const QString id_file = write("regions.txt",
                                  "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
                                  "table : 0x0004 : 0x01 : 0x0000 : 1\n"
                                  "table_key* : 0x0062\n");
    const QString content = write("read_content.txt", kEarlier);
    SimFixture source("source", source_image());
    auto port = open(source);
    FlowContext f = flow(*port);

    EXPECT_FALSE(clone_content_read(f, {0, 50}, id_file, content).error);
    // Exactly two frames go out: the unmarked multi-page row is not read, and the marked row is
    // read by its Item ID alone.
    EXPECT_EQ(source.received_frames(), QStringList({"fe03210862000048", "fe00210120"}));
    EXPECT_EQ(log.lines.mid(2), QStringList({"Success: Data Read for table_key", kKept}));
}
