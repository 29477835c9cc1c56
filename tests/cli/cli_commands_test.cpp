// tessarel-cli's commands run as a user runs them, against simulated
// coordinators: what each leaves on the devices and in the files, what it
// prints, and its exit status.
#include <sys/stat.h>

#include "cli_bench.h"
#include "files/text_lines.h"

namespace {

const QString kFrozen = "While in operation this window will be frozen until completion.";
const QString kReadComplete = "Read Complete. Go to [View -> Read File] to see content";
const QString kFinished = "Procedure finished. Window is now operational.";

// Returns only the permission bits, masked with 0777, so an owner-only file compares equal to
// 0600. A path that stat cannot reach gives 0, which matches no mode the tests expect.
unsigned file_mode(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 0777;
}

// The memory keys of the regions that the region file marks for cloning.
QStringList marked_keys(const QString& region_file_text) {
    QStringList keys;
    for (const QString& line : split_text_lines(region_file_text)) {
        const QStringList f = split_fields(line);
        // Lines that are not marked are skipped. A line is marked when its first field ends in
        // '*'.
        if (!f[0].endsWith('*')) {
            continue;
        }
        // Five fields mean one key per sub-index, from 0 up to but not including the count in the
        // fifth field. A count of 3 gives .../0000, .../0001 and .../0002, each padded to four
        // upper-case hex digits like counter_key below.
        if (f.size() == 5) {
            for (int sub = 0; sub < f[4].toInt(); ++sub) {
                keys.append(hex_key(f[2]) + '/' + hex_key(f[1]) + '/' +
                            QStringLiteral("%1").arg(sub, 4, 16, QChar('0')).toUpper());
            }
        } else {
            // Any other marked line gives a single key, taken from its second field alone.
            keys.append(hex_key(f[1]));
        }
    }
    return keys;
}

// The network frame counter at the end of a security material entry.
quint32 frame_counter(const QString& value) {
    // The counter is the last eight hex digits of the entry, read as a 32-bit number. An entry
    // ending in 0000002A gives 42, and the characters before those eight are not looked at.
    return value.right(8).toUInt(nullptr, 16);
}

// The whole percents printed on a standard error that is not a terminal.
QList<int> percents(const QStringList& lines) {
    QList<int> got;
    // The pattern is anchored at both ends, so only a line made of nothing but digits and a
    // percent sign counts. "42%" gives 42, while "42 %" and "done 42%" are dropped. It is static,
    // so it is compiled once for all calls.
    static const QRegularExpression percent("^(\\d+)%$");
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = percent.match(line);
        if (m.hasMatch()) {
            got.append(m.captured(1).toInt());
        }
    }
    return got;
}

}  // namespace

TEST_F(CliBench, ReadPrintsTheWindowsLinesAndKeepsTheEarlierContent) {
    // The earlier content file is planted so that the read must move it into backups before it
    // writes the new one.
    put_file(data_file("read_content.txt"), "earlier content\n");
    auto source = sim("source", source_image());
    const CliResult r =
        cli(in_data() + QStringList{"read", "sim-source", "--regions", "channel_list,pan_id"});
    ASSERT_EQ(r.exit_code, 0) << r.text();

    // The regions are read in the order of the region file.
    const QStringList lines = without_timestamps(r.out_lines());
    // Eight lines: four opening lines, the backup notice, then the completion message, its
    // timestamp and the finished message. Timestamps are compared as the literal <timestamp>.
    ASSERT_EQ(lines.size(), 8) << r.text();
    EXPECT_EQ(lines.mid(0, 4), QStringList({kFrozen, "<timestamp>", "Success: Data Read for pan_id",
                                            "Success: Data Read for channel_list"}));
    const QString kept = "Earlier content kept as ";
    ASSERT_TRUE(lines[4].startsWith(kept + "backups/read_content-")) << lines[4].toStdString();
    EXPECT_EQ(lines.mid(5), QStringList({kReadComplete, "<timestamp>", kFinished}));
    // The backup path printed after the prefix is relative to the data folder, and data_file
    // resolves it to check the old bytes survived.
    EXPECT_EQ(file_bytes(data_file(lines[4].mid(kept.size()))), "earlier content\n");

    const NvValues from = nv_values(source->memory());
    // The new content file holds exactly the two items asked for, 0083 and 0084, with the source's
    // values. Any extra key would make the maps differ.
    EXPECT_EQ(nv_values(QString::fromLatin1(file_bytes(data_file("read_content.txt")))),
              NvValues({{"0083", from["0083"]}, {"0084", from["0084"]}}));

    // Standard error is no terminal here: whole percents only, rising to 100.
    const QList<int> shown = percents(r.err_lines());
    // Equal sizes mean every standard-error line was a bare percent, with no other text mixed in.
    EXPECT_EQ(shown.size(), r.err_lines().size()) << r.text();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), 0);
    EXPECT_EQ(shown.last(), 100);
    // Sorted with no two neighbours equal means strictly rising. So 0, 50, 100 passes, while 0,
    // 50, 50, 100 fails.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()) &&
                std::adjacent_find(shown.begin(), shown.end()) == shown.end())
        << r.text();
}

TEST_F(CliBench, ReadIntoANewFileMakesItForItsOwnerOnly) {
    auto source = sim("source", source_image());
    const QString out = home.filePath("keys.txt");
    // --out sends a full read to a file outside the data folder that does not exist beforehand.
    CliResult r = cli(in_data() + QStringList{"read", "sim-source", "--all", "--out", out});
    ASSERT_EQ(r.exit_code, 0) << r.text();
    EXPECT_EQ(file_mode(out), 0600u);
    const NvValues from = nv_values(source->memory());
    const NvValues got = nv_values(QString::fromLatin1(file_bytes(out)));
    // 119 rows in all, the sum of the per-region row counts that a full read of the source image
    // gives. Each value must also equal the source's value at the same key.
    EXPECT_EQ(got.size(), 11 + 32 + 16 + 16 + 16 + 16 + 12) << r.text();
    for (auto it = got.begin(); it != got.end(); ++it) {
        EXPECT_EQ(it.value(), from.value(it.key())) << it.key().toStdString();
    }
    // The data folder's content file was left alone.
    EXPECT_EQ(file_bytes(data_file("read_content.txt")), "");

    // A new file that a read could not fill is not left behind.
    auto failing = sim("failing", source_image(), {"--status", "2108/0083=0a"});
    const QString unfilled = home.filePath("unfilled.txt");
    r = cli(in_data() +
            QStringList{"read", "sim-failing", "--regions", "pan_id", "--out", unfilled});
    EXPECT_EQ(r.exit_code, 1) << r.text();
    EXPECT_FALSE(QFileInfo::exists(unfilled));
}

// Without --data-dir the program works where the window would: in a working
// folder that holds a region file, otherwise in the per-user data folder,
// which it fills with the default files; a content file made there is the
// user's alone.
TEST_F(CliBench, WithoutADataFolderTheWindowsChoiceIsTaken) {
    auto source = sim("source", source_image());
    // A fresh folder with no region file, so the program has to fall back to the per-user folder.
    QTemporaryDir elsewhere;
    const QString user_folder = home.filePath("data/tessarel");
    struct Case {
        const char* name;
        QString working_folder;
        QString content_file;
    };
    const Case cases[] = {
        {"working folder with a region file", data.path(), data_file("read_content.txt")},
        {"any other folder", elsewhere.path(), user_folder + "/read_content.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No in_data() arguments are passed here, so no data folder is named. The second argument
        // is the folder the program starts in.
        const CliResult r =
            cli({"read", "sim-source", "--regions", "pan_id", "--json"}, c.working_folder);
        ASSERT_EQ(r.exit_code, 0) << r.text();
        // The JSON summary names the content file it chose, and that file must hold only item
        // 0083.
        EXPECT_EQ(r.json()["content_file"].toString(), c.content_file);
        EXPECT_EQ(nv_values(QString::fromLatin1(file_bytes(c.content_file))).keys(),
                  QStringList{"0083"});
    }
    // The fallback also leaves a byte-for-byte copy of the bundled region file in the user folder.
    EXPECT_EQ(file_bytes(user_folder + "/config_nv_regions.txt"),
              resource("config_nv_regions.txt"));
    EXPECT_EQ(file_mode(user_folder + "/read_content.txt"), 0600u);
}

TEST_F(CliBench, WriteLeavesTheFilesValuesOnTheDeviceAndReadsThemBack) {
    auto source = sim("source", source_image());
    auto target = sim("target", target_image());
    // content_from first reads the source into a content file, so the write gets a file whose
    // values all come from the source.
    const QString file = content_from("sim-source");
    const CliResult r = cli(in_data() + QStringList{"write", "sim-target", file,
                                                    "--frame-counter-margin", "0", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.text();
    // All 17 regions are read back and must match. This is checked both in the text on standard
    // error and in the copied count.
    EXPECT_TRUE(r.err_lines().contains("Verified: 17 region(s) read back as written.")) << r.text();
    const QJsonObject summary = r.json();
    EXPECT_EQ(summary["outcome"].toString(), "done");
    EXPECT_TRUE(summary["verified"].toBool());
    EXPECT_EQ(summary["counts"]["copied"].toInt(), 17);

    const NvValues on_target = nv_values(target->memory());
    const NvValues in_file = nv_values(QString::fromLatin1(file_bytes(file)));
    // Only keys present in the file are checked. Keys the file lacks are free to keep the target's
    // own values.
    for (auto it = in_file.begin(); it != in_file.end(); ++it) {
        EXPECT_EQ(on_target.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// A clone makes every marked region of the target what it is on the source
// and leaves the rest; the network frame counter goes up by the margin.
TEST_F(CliBench, CloneCopiesTheMarkedRegionsAndRaisesTheFrameCounter) {
    // The counter entry is skipped in the per-key comparison and checked separately, since it must
    // differ from the source by the margin.
    const QString counter_key = "01/0007/0000";
    const QStringList marked = marked_keys(QString::fromLatin1(resource("config_nv_regions.txt")));
    // These are item keys, 38 in all, so they outnumber the 12 regions the summary plans below. A
    // marked table region gives several keys.
    ASSERT_EQ(marked.size(), 10 + 16 + 12);
    struct Case {
        const char* name;
        QStringList options;
        quint32 margin;
    };
    // The margin is given as a separate argument, joined with '=', or left out. The last case
    // expects the default of 10000.
    const Case cases[] = {
        {"margin 0", {"--frame-counter-margin", "0"}, 0},
        {"margin 7", {"--frame-counter-margin=7"}, 7},
        {"default margin", {}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh simulators for each case, so one clone's changes do not carry over into the next
        // case.
        auto source = sim("source", source_image());
        auto target = sim("target", target_image());
        const NvValues before = nv_values(target->memory());
        const CliResult r =
            cli(in_data() + QStringList{"clone", "sim-source", "sim-target", "--json"} + c.options);
        ASSERT_EQ(r.exit_code, 0) << r.text();

        const QJsonObject summary = r.json();
        EXPECT_EQ(summary["command"].toString(), "clone");
        EXPECT_EQ(summary["outcome"].toString(), "done");
        EXPECT_EQ(summary["exit_code"].toInt(), 0);
        EXPECT_TRUE(summary["verified"].toBool());
        // Every planned region must be copied and none listed as not copied.
        EXPECT_EQ(summary["counts"]["planned"].toInt(), 12);
        EXPECT_EQ(summary["counts"]["copied"].toInt(), 12);
        EXPECT_EQ(summary["counts"]["not_copied"].toInt(), 0);
        EXPECT_TRUE(summary["not_copied"].isArray() && summary["not_copied"].toArray().isEmpty());
        // elapsed_ms must be present as a number and must not be negative.
        EXPECT_TRUE(summary["elapsed_ms"].isDouble() && summary["elapsed_ms"].toDouble() >= 0);

        const NvValues from = nv_values(source->memory());
        const NvValues to = nv_values(target->memory());
        for (auto it = to.begin(); it != to.end(); ++it) {
            if (it.key() == counter_key) {
                continue;
            }
            // A marked key takes the source's value. Every other key keeps what the target held
            // before the clone.
            EXPECT_EQ(it.value(),
                      marked.contains(it.key()) ? from.value(it.key()) : before.value(it.key()))
                << it.key().toStdString();
        }
        // The first 16 characters of the counter entry are copied unchanged from the source. Only
        // the tail holding the counter moves.
        EXPECT_EQ(to[counter_key].left(16), from[counter_key].left(16));
        // The new counter is the source's counter plus the margin. With margin 7, a source counter
        // of 0x00000100 becomes 0x00000107.
        EXPECT_EQ(frame_counter(to[counter_key]), frame_counter(from[counter_key]) + c.margin);
    }
}

// A value the device takes but does not keep is found when it is read back;
// --no-verify leaves it unnoticed and says that nothing was verified.
TEST_F(CliBench, VerificationDecidesTheExitStatus) {
    auto source = sim("source", source_image());
    const QString file = content_from("sim-source");
    struct Case {
        const char* name;
        QStringList args;
        int exit_code;
        QStringList not_copied;
    };
    // The write uses the file made from the source, while the clone reads the source live. Both
    // reach the same target fault, and both name only pan_id when verifying.
    const Case cases[] = {
        {"write", {"write", "sim-target", file}, 1, {"pan_id"}},
        {"write unverified", {"write", "sim-target", file, "--no-verify"}, 0, {}},
        {"clone", {"clone", "sim-source", "sim-target"}, 1, {"pan_id"}},
        {"clone unverified", {"clone", "sim-source", "sim-target", "--no-verify"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is recreated for each case so earlier writes do not linger. The
        // --ignore-write fault is what leaves pan_id reading back differently.
        auto target = sim("target", target_image(), {"--ignore-write", "2109/0083"});
        const CliResult r = cli(in_data() + c.args + QStringList{"--json"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.text();
        const QJsonObject summary = r.json();
        // verified is false in all four cases: either a read-back failed or none was made.
        EXPECT_FALSE(summary["verified"].toBool());
        EXPECT_EQ(string_list(summary["not_copied"]), c.not_copied);
        // The failure line must appear exactly when the status is 1, and never in the unverified
        // runs.
        EXPECT_EQ(r.err.contains("Failure: pan_id reads back differently after writing"),
                  c.exit_code == 1)
            << r.text();
    }
}

// Whatever a run could not do is named in the summary, and the run ends
// with status 1.
TEST_F(CliBench, RegionsNotCopiedAreNamed) {
    // The source that makes the file is destroyed at the end of the block. This lets each case
    // start its own source, under the same name, with that case's faults.
    QString file;
    {
        auto source = sim("source", source_image());
        file = content_from("sim-source");
    }
    struct Case {
        const char* name;
        QStringList source_faults;
        QStringList target_faults;
        QStringList args;
        QString outcome;
        QStringList not_copied;
        int failures;
    };
    // Faults are placed on the source or the target alone. not_copied is compared as an ordered
    // list of region names.
    const Case cases[] = {
        {"read, an item refused",
         {"--status", "2108/0084=0a"},
         {},
         {"read", "sim-source"},
         "incomplete",
         {"channel_list"},
         1},
        {"clone, a source item refused",
         {"--status", "2108/0021=0a"},
         {},
         {"clone", "sim-source", "sim-target"},
         "incomplete",
         {"nib"},
         1},
        {"clone, two target writes refused",
         {},
         {"--status", "2109/0083=0a", "--status", "2109/0101=0a"},
         {"clone", "sim-source", "sim-target"},
         "incomplete",
         {"pan_id", "tc_link_key_seed"},
         2},
        {"write, a table entry refused",
         {},
         {"--status", "2135/0004/0002=0a"},
         {"write", "sim-target", file},
         "incomplete",
         {"tc_link_key_table"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both simulators are recreated for each case and carry only that case's faults.
        auto source = sim("source", source_image(), c.source_faults);
        auto target = sim("target", target_image(), c.target_faults);
        const CliResult r = cli(in_data() + c.args + QStringList{"--json"});
        EXPECT_EQ(r.exit_code, 1) << r.text();
        const QJsonObject summary = r.json();
        EXPECT_EQ(summary["outcome"].toString(), c.outcome);
        EXPECT_EQ(string_list(summary["not_copied"]), c.not_copied);
        EXPECT_EQ(summary["counts"]["not_copied"].toInt(), c.not_copied.size());
        // Every planned region is either copied or named as not copied. With 12 planned and 2
        // refused, copied must be 10.
        EXPECT_EQ(summary["counts"]["copied"].toInt() + c.not_copied.size(),
                  summary["counts"]["planned"].toInt());
        // failures counts refused requests, so the case with two refused target writes expects 2.
        EXPECT_EQ(summary["counts"]["failures"].toInt(), c.failures);
    }
}

TEST_F(CliBench, FormAndResetReportTheDevicesAnswer) {
    struct Case {
        const char* name;
        QString command;
        QStringList faults;
        int exit_code;
        QString line;
        QString request;  // CMD0 CMD1 of the request the device got
    };
    const Case cases[] = {
        {"form", "form", {}, 0, "Success: Formed the Network", "2f05"},
        {"form refused",
         "form",
         {"--status", "2F05=01"},
         1,
         "Failure: Could not form the Network",
         "2f05"},
        {"reset", "reset", {}, 0, "Success: Reset the device", "4100"},
        {"reset without its indication",
         "reset",
         {"--silent", "4100"},
         1,
         "Failure: Did not reset the network",
         "4100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both commands run against the target image. The faults make the device refuse the form,
        // or stay silent where reset expects its indication.
        auto device = sim("device", target_image(), c.faults);
        const CliResult r = cli({c.command, "sim-device"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.text();
        // Each run prints exactly one line on standard output, on success or on failure.
        EXPECT_EQ(r.out_lines(), QStringList{c.line}) << r.text();
        QStringList commands;
        for (const QString& frame : device->received_frames()) {
            // Characters 4 to 7 of each received frame are its CMD0 CMD1 pair, the value the
            // request field holds.
            commands.append(frame.mid(4, 4));
        }
        // The check uses contains rather than equality, because the device may also receive other
        // frames besides the request.
        EXPECT_TRUE(commands.contains(c.request)) << commands.join(' ').toStdString();
    }
}

TEST_F(CliBench, CompareWritesNothingAndCountsTheDifferences) {
    auto source = sim("source", source_image());
    auto target = sim("target", target_image());
    const QString file = content_from("sim-source");
    const NvValues target_before = nv_values(target->memory());

    // The source compared with a file made from itself: all 17 regions are equal, none differ or
    // are absent, and the status is 0.
    CliResult r = cli(in_data() + QStringList{"compare", "sim-source", file, "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.text();
    const QJsonObject same = r.json();
    EXPECT_EQ(same["counts"]["equal"].toInt(), 17);
    EXPECT_EQ(same["counts"]["different"].toInt() + same["counts"]["absent"].toInt(), 0);

    r = cli(in_data() + QStringList{"compare", "sim-target", file, "--json"});
    // The target does not match the source's file, so compare ends with status 1 and outcome
    // incomplete.
    EXPECT_EQ(r.exit_code, 1) << r.text();
    const QJsonObject summary = r.json();
    EXPECT_EQ(summary["outcome"].toString(), "incomplete");
    EXPECT_GT(summary["counts"]["different"].toInt(), 0);
    QStringList regions;
    for (const QJsonValue& d : summary["differences"].toArray()) {
        regions.append(d["region"].toString());
    }
    EXPECT_TRUE(regions.contains("pan_id")) << regions.join(' ').toStdString();
    // The target's memory must be unchanged after a compare.
    EXPECT_EQ(nv_values(target->memory()), target_before);
    for (const QString& frame : target->received_frames()) {
        // No frame may carry either command code that the target-side write faults in this file
        // use.
        EXPECT_NE(frame.mid(4, 4), "2109");
        EXPECT_NE(frame.mid(4, 4), "2135");
    }
}

TEST_F(CliBench, HelpNamesEveryExitStatus) {
    CliResult r = cli({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    // Each status is listed as two spaces, the number, two spaces and its word.
    for (const char* line : {"  0  done", "  1  incomplete", "  2  usage error",
                             "  3  port not found", "  4  interrupted"}) {
        EXPECT_TRUE(r.out.contains(line)) << line;
    }
    for (const char* command : {"ports", "read PORT", "write PORT FILE", "clone SOURCE TARGET",
                                "compare PORT [FILE]", "form PORT", "reset PORT"}) {
        // Each command synopsis must also appear indented by two spaces.
        EXPECT_TRUE(r.out.contains(QStringLiteral("  ") + command)) << command;
    }
    r = cli({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    // Standard output must be exactly one line: the program name, a version of two or three
    // dot-separated numbers, and nothing after the newline.
    EXPECT_TRUE(
        QRegularExpression("^tessarel-cli \\d+\\.\\d+(\\.\\d+)?\n$").match(r.out).hasMatch())
        << r.out.toStdString();
}

// The program needs no display: Qt Core and SerialPort, not Gui or Widgets.
TEST(CliProgram, LinksNeitherQtGuiNorWidgets) {
    QProcess ldd;
    // ldd lists the shared libraries the built program loads. It gets 30 seconds to finish before
    // the test fails.
    ldd.start("ldd", {TESSAREL_CLI_PATH});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    EXPECT_TRUE(libraries.contains("libQt6SerialPort")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Gui")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
}
