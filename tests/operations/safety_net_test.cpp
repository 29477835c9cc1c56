// What guards a coordinator swap beyond copying: every value written is read
// back, the network frame counter is written ahead of the one read, and a
// read never loses the content it replaces.
#include <sys/stat.h>
#include <QDir>
#include <QRegularExpression>

#include "files/content_backup.h"
#include "files/text_lines.h"
#include "flow_bench.h"
#include "operations/compare_with_device.h"
#include "operations/frame_counter.h"
#include "ordinary_user.h"

namespace {

const char* kRegions =
    "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
    "extended_pan_id*       : 0x002D\n"
    "pan_id*                : 0x0083\n"
    "tc_link_key_table*     : 0x0004 : 0x01 : 0x0000 : 3\n"
    "nwk_security_material* : 0x0007 : 0x01 : 0x0000 : 3\n";

const QString kClosing = "Please Power Cycle/Restart the new ZC to complete the procedure.";

class SafetyNet : public FlowBench {
protected:
    SafetyNet() {
        request.mode = Mode::Clone;
        request.read_port = "sim-source";
        request.read_port_selected = true;
        request.write_port = "sim-target";
        request.write_port_selected = true;
        request.id_file = write("config_nv_regions.txt", kRegions);
        request.content_file = write("read_content.txt", "");
    }

    RunOutcome clone(const SimFixture& source, const SimFixture& target) {
        return run_start_process(request, log, bar, keywords,
                                 sim_ports({{"sim-source", &source}, {"sim-target", &target}}),
                                 clock());
    }

    RunRequest request;
};

QStringList fields(const QString& row) {
    return split_fields(row);
}

}  // namespace

// A clean clone reads back every region it wrote; a target that accepts a
// write but keeps its old value is caught by the read back: the region (and
// the entry) is named and the clone is incomplete. So is a target entry
// longer than the value written into it, which keeps its old tail.
TEST_F(SafetyNet, VerifyAfterWriting) {
    struct Case {
        const char* name;
        QStringList target_faults;
        QStringList lines;  // the verification's lines
        int failures;
        bool longer_target_entry = false;
    };
    const Case cases[] = {
        {"clean", {}, {"Verified: 4 region(s) read back as written."}, 0},
        {"an item written but kept",
         {"--ignore-write", "2109/0083"},
         {"Failure: pan_id reads back differently after writing",
          "Verified: 3 region(s) read back as written."},
         1},
        {"a table entry written but kept",
         {"--ignore-write", "2135/0004/0001"},
         {"Failure: tc_link_key_table reads back differently after writing (entry 0x0001)",
          "Verified: 3 region(s) read back as written."},
         1},
        {"a table entry longer on the target",
         {},
         {"Failure: tc_link_key_table reads back differently after writing (entry 0x0001)",
          "Verified: 3 region(s) read back as written."},
         1,
         true},
    };
    QString image = file_text(target_image());
    const QString entry = "tc_link_key_table        : 0x0004 : 0x01 : 0x0001 : 0x13 : ";
    ASSERT_TRUE(image.contains(entry));
    image.replace(entry + QString(0x13 * 2, '0'),
                  entry.left(entry.size() - 7) + "0x15 : " + QString(0x13 * 2, '0') + "abcd");
    const QString longer_image = write("longer.img", image.toLatin1());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.frame_counter_margin = 0;
        SimFixture source("source", source_image());
        SimFixture target("target", c.longer_target_entry ? longer_image : target_image(),
                          c.target_faults);
        const RunOutcome out = clone(source, target);
        EXPECT_FALSE(out.error);
        EXPECT_EQ(out.failures, c.failures);
        for (const QString& line : c.lines) {
            EXPECT_TRUE(log.lines.contains(line)) << log.lines.join('\n').toStdString();
        }
        EXPECT_EQ(log.lines.contains(kClosing), c.failures == 0);
        if (c.failures > 0) {
            EXPECT_TRUE(log.lines.contains(
                "Clone incomplete: 1 region(s) were not copied. Check the lines above and run "
                "Clone Content again."));
        }
    }

    // Turned off, nothing is read back and the kept value goes unnoticed.
    request.verify_after_writing = false;
    SimFixture source("source", source_image());
    SimFixture target("target", target_image(), {"--ignore-write", "2109/0083"});
    const RunOutcome out = clone(source, target);
    EXPECT_EQ(out.failures, 0);
    EXPECT_TRUE(log.lines.filter("Verified").isEmpty());
    EXPECT_TRUE(target.received_frames().filter(QRegularExpression("^fe032108")).isEmpty());
}

// The frame counter of each entry that belongs to the network's extended
// PAN ID is raised by the margin; other entries are left as they stand; a
// counter near the top stops at the largest value and says so; margin 0
// leaves every row as read.
TEST(FrameCounter, RaisedByTheMarginForTheNetworkOnly) {
    const QString pan_id = "0011223344556677";
    QList<QStringList> rows = {
        fields("extended_pan_id* : 0x002D : 0x08 : " + pan_id),
        fields("nwk_security_material* : 0x0007 : 0x01 : 0x0000 : 0x0c : " + pan_id + "00000064"),
        fields("nwk_security_material* : 0x0007 : 0x01 : 0x0001 : 0x0c : ffeeddccbbaa998800000064"),
        fields("nwk_security_material* : 0x0007 : 0x01 : 0x0002 : 0x0c : " + pan_id.toUpper() +
               "FFFFFF00"),
        fields("other_table* : 0x0008 : 0x01 : 0x0000 : 0x0c : " + pan_id + "00000064"),
    };
    const QList<QStringList> as_read = rows;
    MemoryLog log;

    raise_frame_counters(log, rows, 0);
    EXPECT_EQ(rows, as_read);
    EXPECT_TRUE(log.lines.isEmpty());

    raise_frame_counters(log, rows, 10000);
    EXPECT_EQ(rows[1][5], pan_id + "00002774");
    EXPECT_EQ(rows[2], as_read[2]);
    EXPECT_EQ(rows[3][5], pan_id.toUpper() + "FFFFFFFF");
    EXPECT_EQ(rows[4], as_read[4]);
    EXPECT_EQ(log.lines,
              QStringList({"Raised the frame counter of nwk_security_material entry 0x0000 from "
                           "100 to 10100",
                           "Raised the frame counter of nwk_security_material entry 0x0002 from "
                           "4294967040 to 4294967295, the largest a frame counter can hold (not "
                           "by the whole margin of 10000)"}));

    // Without the extended PAN ID among the rows nothing is raised, and a
    // line says so.
    QList<QStringList> no_pan_id = as_read.mid(1);
    log.lines.clear();
    raise_frame_counters(log, no_pan_id, 10000);
    EXPECT_EQ(no_pan_id, as_read.mid(1));
    EXPECT_EQ(log.lines.size(), 1);
}

// In a clone the target gets the raised counters, and the read back compares
// them with what was written, not with what was read.
TEST_F(SafetyNet, CloneWritesTheFrameCountersAhead) {
    SimFixture source("source", source_image());
    SimFixture target("target", target_image());
    const RunOutcome out = clone(source, target);
    EXPECT_EQ(out.failures, 0) << log.lines.join('\n').toStdString();
    const NvValues from = nv_values(source.memory());
    const NvValues to = nv_values(target.memory());
    const QString pan_id = from.value("002D");
    ASSERT_EQ(pan_id.size(), 16);
    int raised = 0;
    for (int sub = 0; sub < 3; ++sub) {
        const QString key = QStringLiteral("01/0007/%1").arg(sub, 4, 16, QLatin1Char('0'));
        const QString read = from.value(key);
        const QString written = to.value(key);
        if (!read.startsWith(pan_id)) {
            EXPECT_EQ(written, read) << sub;
            continue;
        }
        ++raised;
        EXPECT_EQ(written.left(written.size() - 8), read.left(read.size() - 8));
        EXPECT_EQ(written.right(8).toULongLong(nullptr, 16),
                  read.right(8).toULongLong(nullptr, 16) + kDefaultFrameCounterMargin);
    }
    EXPECT_GT(raised, 0);
    EXPECT_EQ(log.lines.filter("Raised the frame counter").size(), raised);
    EXPECT_TRUE(log.lines.contains("Verified: 4 region(s) read back as written."));
}

// Two reads: the first read's content is kept byte for byte in backups/; a
// partial read keeps the complete earlier file there; nothing is kept of an
// empty file.
TEST_F(SafetyNet, EveryReadKeepsTheContentItReplaces) {
    request.mode = Mode::Read;
    request.selected_regions = {"All Regions"};
    request.listed_regions = {"All Regions", "extended_pan_id", "pan_id", "tc_link_key_table",
                              "nwk_security_material"};
    SimFixture source("source", source_image());
    const PortAccess ports = sim_ports({{"sim-source", &source}});
    run_start_process(request, log, bar, keywords, ports, clock());
    EXPECT_TRUE(log.lines.filter("Earlier content kept").isEmpty()) << "the file was empty";
    const QByteArray first = read("read_content.txt");
    ASSERT_FALSE(first.isEmpty());

    // The second read loses a region: the complete first content is kept.
    SimFixture partial("partial", source_image(), {"--silent", "2108/0083"});
    run_start_process(request, log, bar, keywords, sim_ports({{"sim-source", &partial}}), clock());
    EXPECT_TRUE(
        log.lines.contains("Earlier content kept as "
                           "backups/read_content-20261215-100000.txt"))
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(read("backups/read_content-20261215-100000.txt"), first);
    EXPECT_NE(read("read_content.txt"), first);
}

// The copies hold network keys: readable by their owner only, in a folder
// of the owner's, whatever the umask; the content file replaced keeps its
// permissions. As an ordinary user, since root reads everything.
TEST(ContentBackup, CopiesAreTheOwnersAlone) {
    if (ran_as_ordinary_user()) {
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString content = dir.filePath("read_content.txt");
    QFile f(content);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("NV Region : Item ID : Length : Data\nkey : 0x0062 : 0x02 : abcd\n");
    f.close();
    ASSERT_TRUE(QFile::setPermissions(
        content, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const mode_t old_mask = umask(0);
    const Backup b = keep_earlier_content(content, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    umask(old_mask);
    ASSERT_TRUE(b.kept) << b.error.toStdString();
    EXPECT_EQ(b.name, "backups/read_content-20260102-030405.txt");
    const QString copy = dir.filePath(b.name);
    EXPECT_EQ(QFile::permissions(copy) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(dir.filePath("backups")).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(QFile::permissions(content) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // A second copy in the same second takes a name of its own.
    const Backup again =
        keep_earlier_content(content, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(again.name, "backups/read_content-20260102-030405-2.txt");
}

// A comparison reads every region the content file holds and writes
// nothing: a device equal to the file gives 0 different; a changed entry and
// a missing item are named, and the table of differences holds their values
// whole.
TEST_F(SafetyNet, CompareWithDevice) {
    request.mode = Mode::Read;
    request.selected_regions = {"All Regions"};
    request.listed_regions = {"All Regions", "extended_pan_id", "pan_id", "tc_link_key_table",
                              "nwk_security_material"};
    SimFixture source("source", source_image());
    run_start_process(request, log, bar, keywords, sim_ports({{"sim-source", &source}}), clock());
    ASSERT_TRUE(log.lines.contains("Read Complete. Go to [View -> Read File] to see content"));

    log.lines.clear();
    Comparison same = compare_with_device(log, sim_ports({{"sim-source", &source}}), "sim-source",
                                          request.content_file, keywords);
    EXPECT_TRUE(same.done);
    EXPECT_EQ(log.lines, QStringList({"Compare: 4 equal, 0 different, 0 absent on sim-source."}));
    EXPECT_TRUE(same.differences.isEmpty());

    // Another device: one entry changed, the PAN id item missing.
    QString image = file_text(source_image());
    const NvValues values = nv_values(image);
    const QString entry = values.value("01/0004/0001");
    ASSERT_FALSE(entry.isEmpty());
    QString changed = entry;
    changed[0] = changed[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    image.replace(entry, changed);
    QStringList kept;
    for (const QString& line : image.split('\n')) {
        if (!line.contains("0x0083")) {
            kept.append(line);
        }
    }
    const QString other_image = write("other.img", kept.join('\n').toLatin1());
    SimFixture other("other", other_image);
    log.lines.clear();
    const Comparison c = compare_with_device(log, sim_ports({{"sim-other", &other}}), "sim-other",
                                             request.content_file, keywords);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(log.lines, QStringList({"Absent on sim-other: pan_id",
                                      "Differs on sim-other: tc_link_key_table (entries 0x0001)",
                                      "Compare: 2 equal, 1 different, 1 absent on sim-other."}));
    ASSERT_EQ(c.differences.size(), 2);
    EXPECT_EQ(c.differences[0].region, "pan_id");
    EXPECT_EQ(c.differences[0].on_device, "");
    EXPECT_EQ(c.differences[1].entry, "0x0001");
    EXPECT_EQ(c.differences[1].on_device, changed);
    EXPECT_EQ(c.differences[1].in_file, entry);
    // An entry the device holds longer than the file's (values are written
    // most significant byte first, so its tail leads): the tail shows.
    QString longer_image = file_text(source_image());
    const QString third = values.value("01/0004/0002");
    ASSERT_FALSE(third.isEmpty());
    const auto row = [](int length, const QString& value) {
        return QString("0x0002 : 0x%1 : %2").arg(length, 2, 16, QLatin1Char('0')).arg(value);
    };
    const int third_length = static_cast<int>(third.size() / 2);
    ASSERT_TRUE(longer_image.contains(row(third_length, third)));
    longer_image.replace(row(third_length, third), row(third_length + 2, "abcd" + third));
    SimFixture longer("longer", write("longer.img", longer_image.toLatin1()));
    log.lines.clear();
    const Comparison l = compare_with_device(log, sim_ports({{"sim-longer", &longer}}),
                                             "sim-longer", request.content_file, keywords);
    EXPECT_EQ(log.lines, QStringList({"Differs on sim-longer: tc_link_key_table (entries 0x0002)",
                                      "Compare: 3 equal, 1 different, 0 absent on sim-longer."}));
    ASSERT_EQ(l.differences.size(), 1);
    EXPECT_EQ(l.differences[0].on_device, "abcd" + third);

    // Only reads, length queries and pings reached the device.
    for (const QString& frame : other.received_frames()) {
        const QString command = frame.mid(4, 4);
        EXPECT_TRUE(command == "2108" || command == "2113" || command == "2133" ||
                    command == "2132" || command == "2101")
            << frame.toStdString();
    }
}
