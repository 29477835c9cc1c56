// Whole Start Process runs without a window: the checks of each mode, the
// ports each phase opens, the closing lines, and what the window is left to
// apply.
#include "operations/run.h"
#include "flow_bench.h"

namespace {

// Expected first line of a run that gets past its checks and opens a port, as the full log of the
// read test shows; runs stopped by the checks never log it.
const QString kFrozen = "While in operation this window will be frozen until completion.";
// Closing line of a complete read. The lost-target test searches for it to show that a clone's
// read phase finished before the target hung up.
const QString kReadComplete = "Read Complete. Go to [View -> Read File] to see content";
// Two lines that follow the power-cycle line after a write from a file in which every row was
// written. They are compared as part of a whole list, so their wording must match the run's
// exactly.
const QStringList kResetAdvice = {
    "Ensure to do a physical reset if it is the first time restarting the device after",
    "programming with an Ostrel. If using a Fenlark the reset button may be pressed."};

// Default id file. Names ending in * are the regions a clone copies, so three lines are marked
// here and channel_list is not. The table line adds Sys ID, Sub ID and an entry count of 3, so a
// clone writes five rows: two items plus three table entries.
const char* kRegions =
    "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
    "ieee_address*     : 0x0001\n"
    "pan_id*           : 0x0083\n"
    "tc_link_key_table* : 0x0004 : 0x01 : 0x0000 : 3\n"
    "channel_list      : 0x0084\n";

// Gives a typed empty std::optional<bool>, usable in the brace-initialised Case rows and in
// EXPECT_EQ, where a bare std::nullopt would not compare against the lists' optional fields as
// plainly.
std::optional<bool> unset() {
    return std::nullopt;
}

}  // namespace

// Fixture that FlowBench backs with log, bar, keywords, clock, the opened record and the
// write/file_text helpers. Each test gets a new fixture, so request starts from the files the
// constructor writes.
class StartRun : public FlowBench {
protected:
    // Writes both files the checks look for, so presence checks pass by default. A case that wants
    // them missing points the request at paths in an empty folder instead.
    StartRun() {
        request.id_file = write("config_nv_regions.txt", kRegions);
        request.content_file = write("read_content.txt", "old content\n");
    }

    // Every run goes through the fixture's own log and bar. The backup names expected below repeat
    // across two runs, which rests on the clock() given here naming the same moment each time.
    RunOutcome run(const PortAccess& ports) {
        return run_start_process(request, log, bar, keywords, ports, clock());
    }

    // Ports that never open, for runs that must not get that far.
    PortAccess no_ports() {
        // Access whose opens always fail, so any open that is tried still shows in opened.
        PortAccess access;
        access.platform = Platform::Linux;
        // Only the MacOS expectation in the port-gone test shows this /dev/ prefix in the logged
        // name; the other platforms log the bare port name.
        access.device_path = [](const QString& name) { return "/dev/" + name; };
        access.open_port = [this](const QString& path,
                                  const PortSettings& s) -> std::unique_ptr<SerialLink> {
            // Recorded before the throw, so a run that tries to open counts even though the open
            // fails.
            opened.push_back({path, s});
            // The message of this error does not reach the log: the port-gone test expects only
            // the "is no longer accessible" line.
            throw PortError(path.toStdString() + ": No such file or directory");
        };
        return access;
    }

    // Shared by every run in one test. Fields set for an earlier run stay set for later ones, so
    // WriteToNewZc keeps write_from_file true after it is turned on.
    RunRequest request;
};

TEST_F(StartRun, ChecksOfEachModeListEveryProblemAndOpenNothing) {
    // One check scenario. lines is the whole log expected; files false points both file paths into
    // an empty temporary folder; read_ports and write_ports are the list values the outcome must
    // carry, with unset meaning none.
    struct Case {
        const char* name;
        Mode mode;
        const char* read_port;
        bool read_selected;
        const char* write_port;
        bool write_selected;
        QStringList regions;
        bool files;
        QStringList lines;
        std::optional<bool> read_ports, write_ports;
    };
    // Case by case: a read with both files but no port or region logs two lines. A clone with the
    // same port selected in both lists logs only the port line, though its files are missing. A
    // clone with one selection logs the device line and both file lines in the clone wording, not
    // the read wording.
    const Case cases[] = {
        {"read: no port, no region",
         Mode::Read,
         "sim-a",
         false,
         "sim-a",
         false,
         {},
         true,
         {"Please select a COM Port", "Not all selections have been made yet"},
         true,
         false},
        {"read: files missing",
         Mode::Read,
         "sim-a",
         true,
         "",
         false,
         {"pan_id"},
         false,
         {"config_nv_regions.txt is not in the current directory. Please add the file and re-try.",
          "read_content.txt is not in the current directory. Please add the file and re-try."},
         unset(),
         false},
        {"write: no port, content file missing",
         Mode::Write,
         "",
         false,
         "sim-a",
         false,
         {},
         false,
         {"Select a COM Port",
          "read_content.txt could not be found. Please add the file and try again."},
         false,
         true},
        {"clone: same port selected in both lists",
         Mode::Clone,
         "sim-a",
         true,
         "sim-a",
         true,
         {},
         false,
         {"Error: Please choose different ports and try again."},
         unset(),
         unset()},
        {"clone: both lists empty",
         Mode::Clone,
         "",
         false,
         "",
         false,
         {},
         false,
         {"Please connect device/s and go to [Tools -> Scan for Devices]"},
         unset(),
         unset()},
        {"clone: one list with a selection, active items differ",
         Mode::Clone,
         "sim-a",
         true,
         "sim-b",
         false,
         {},
         false,
         {"Please connect device/s and go to [Tools -> Scan for Devices]",
          "config_nv_regions.txt is not in current directory. Please add the file and try again.",
          "read_content.txt is not in current directory. Please add the file and try again."},
         false,
         false},
    };
    // Only the first case keeps the fixture's files; every later case sets files false, so no case
    // inherits a path from a deleted folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty for this iteration and removed at its end, so file paths inside it name files that
        // do not exist.
        QTemporaryDir folder;
        request.mode = c.mode;
        request.read_port = c.read_port;
        request.read_port_selected = c.read_selected;
        request.write_port = c.write_port;
        request.write_port_selected = c.write_selected;
        request.selected_regions = c.regions;
        if (!c.files) {
            request.id_file = folder.filePath("config_nv_regions.txt");
            request.content_file = folder.filePath("read_content.txt");
        }
        // Seeded so the exact comparison below also shows the run drops lines from before it:
        // "earlier" is in no case's expected log.
        log.lines = QStringList{"earlier"};
        // Cleared so the two zeros expected below are the ones this run set; the bar is set to 0
        // twice even when the checks fail.
        bar.values.clear();
        opened.clear();

        // Any open the checks failed to prevent would be recorded and fail the empty check below.
        const RunOutcome out = run(no_ports());

        EXPECT_TRUE(out.error);
        EXPECT_EQ(log.lines, c.lines);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(bar.values, QList<double>({0, 0}));
        EXPECT_EQ(out.lists.read_ports, c.read_ports);
        EXPECT_EQ(out.lists.write_ports, c.write_ports);
        // None of the check failures touches the regions list or enables the read file.
        EXPECT_EQ(out.lists.regions, unset());
        EXPECT_FALSE(out.lists.enable_read_file);
    }
}

// A port that went away after the scan: the log holds only the line that
// says so, naming the port as it was tried; nothing else changes.
TEST_F(StartRun, APortGoneBeforeOpenLeavesOneLine) {
    request.mode = Mode::Read;
    request.read_port = "usbmodem14101";
    request.read_port_selected = true;
    request.selected_regions = {"pan_id"};
    // The log is not cleared between platforms, yet exactly one line is expected each time, so
    // each run starts its log afresh.
    for (Platform platform : {Platform::Linux, Platform::Windows, Platform::MacOS}) {
        SCOPED_TRACE(platform_name(platform).toStdString());
        PortAccess ports = no_ports();
        ports.platform = platform;
        const RunOutcome out = run(ports);
        // Worked example: on MacOS the logged name is "/dev/usbmodem14101"; on Linux and Windows
        // it is "usbmodem14101", as typed.
        const QString tried = platform == Platform::MacOS ? "/dev/usbmodem14101" : "usbmodem14101";
        EXPECT_EQ(log.lines, QStringList({tried + " is no longer accessible."}));
        EXPECT_TRUE(out.error);
        EXPECT_FALSE(out.lists.enable_read_file);
        EXPECT_EQ(out.lists.read_ports, unset());
        // A run whose port never opened neither rewrites the content file nor keeps a backup of
        // it.
        EXPECT_EQ(file_text(request.content_file), "old content\n");
    }
}

TEST_F(StartRun, ReadFromExistingZcEndsWithTheClosingLines) {
    // The extra arguments set a status reply from the simulated source. The first run does not
    // meet it; the second run, which adds ieee_address, counts one failure.
    SimFixture source("source", source_image(), {"--status", "2108/0001=02"});
    request.mode = Mode::Read;
    request.read_port = "sim-source";
    request.read_port_selected = true;
    request.selected_regions = {"pan_id"};
    // Maps the port name the request uses to its fixture; what gets opened is the fixture's pty
    // path, as checked below.
    const PortAccess ports = sim_ports({{"sim-source", &source}});

    RunOutcome out = run(ports);
    EXPECT_FALSE(out.error);
    // Full log of a good read: frozen line, time stamp, one line per region, the backup line (the
    // content file held "old content"), the read-complete line, time stamp and the finished line.
    EXPECT_EQ(
        log.lines,
        QStringList({kFrozen, kTimestamp, "Success: Data Read for pan_id",
                     "Earlier content kept as backups/read_content-20261215-100000.txt",
                     kReadComplete, kTimestamp, "Procedure finished. Window is now operational."}));
    // A read opens one port with a 1000 ms timeout and no RTS/CTS; the write test expects RTS/CTS
    // on.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, source.pty_path());
    EXPECT_EQ(opened[0].second.read_timeout_ms, 1000);
    EXPECT_FALSE(opened[0].second.rts_cts);
    EXPECT_EQ(out.lists.read_ports, true);
    EXPECT_EQ(out.lists.regions, true);
    EXPECT_EQ(out.lists.write_ports, false);
    EXPECT_TRUE(out.lists.enable_read_file);

    // A region that could not be read changes the line after the read.
    request.selected_regions = {"ieee_address", "pan_id"};
    // With two regions, indices 0 to 3 hold the frozen line, the time stamp and one line per
    // region, so mid(4) starts at the backup line.
    out = run(ports);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.failures, 1);
    // Within the same second the earlier content is kept under a name of
    // its own: no backup is ever replaced.
    EXPECT_EQ(log.lines.mid(4),
              QStringList({"Earlier content kept as backups/read_content-20261215-100000-2.txt",
                           "Read incomplete: 1 region(s) were not read. Go to [View -> Read "
                           "File] to see what was read.",
                           kTimestamp, "Procedure finished. Window is now operational."}));
}

TEST_F(StartRun, WriteToNewZc) {
    // Its status option stays with this fixture for every run below; it is what refuses
    // channel_list in each of them.
    SimFixture target("target", target_image(), {"--status", "2109/0084=0a"});
    // Reading back what was written has tests of its own.
    request.verify_after_writing = false;
    request.mode = Mode::Write;
    request.write_port = "sim-target";
    request.write_port_selected = true;
    const PortAccess ports = sim_ports({{"sim-target", &target}});

    // Nothing typed: one line, the port opened with RTS/CTS and closed.
    request.values = {{"pan_id", ""}, {"channel_list", ""}};
    RunOutcome out = run(ports);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(log.lines, QStringList({"No content to be written to the device."}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second.read_timeout_ms, 1000);
    EXPECT_TRUE(opened[0].second.rts_cts);
    EXPECT_EQ(out.lists.write_ports, true);
    EXPECT_EQ(out.lists.read_ports, false);
    EXPECT_TRUE(out.lists.enable_read_file);

    // Typed values: the short closing when every value was written; the
    // incomplete lines, counting values, when the device refused one.
    request.values = {{"pan_id", "1234"}};
    out = run(ports);
    EXPECT_FALSE(out.error);
    // mid(2) skips the frozen line and the time stamp.
    EXPECT_EQ(log.lines.mid(2), QStringList({"Success: Wrote pan_id to Memory", kTimestamp,
                                             "Procedure finished. Window is now operational."}));
    // "123" has an odd digit count, so ieee_address is rejected before any write: its two length
    // lines come first. With channel_list refused as well, two values count as not written, and
    // the closing drops "Procedure finished.".
    request.values = {{"pan_id", "1234"}, {"channel_list", "00000800"}, {"ieee_address", "123"}};
    out = run(ports);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(log.lines.mid(2),
              QStringList({"The length of ieee_address is incorrect.",
                           "The value written should be in terms of bytes.",
                           "Success: Wrote pan_id to Memory",
                           "Failure: Could not write to: channel_list (61090a)",
                           "Write incomplete: 2 value(s) were not written. Check the lines above "
                           "and try again.",
                           kTimestamp, "Window is now operational."}));

    // From a file: the restart advice, or the incomplete lines when a row
    // was not written.
    request.write_from_file = true;
    // Rows give name, item ID, length and value. A row is refused here as a region, so the
    // incomplete line counts region(s), not value(s).
    request.content_file = write("content.txt",
                                 "pan_id : 0x0083 : 0x02 : 4321\n"
                                 "channel_list : 0x0084 : 0x04 : 00000800\n");
    out = run(ports);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(log.lines.mid(2),
              QStringList({"Success: Wrote pan_id to Memory",
                           "Failure: Could not write to: channel_list (61090a)",
                           "Write incomplete: 1 region(s) were not written. Check the lines "
                           "above and try again.",
                           kTimestamp, "Window is now operational."}));

    // A row without enough fields: the rest is written, no closing lines.
    request.content_file = write("content.txt",
                                 "pan_id : 0x0083 : 0x02 : 4321\n"
                                 "three : 0x0001 : 0x01\n");
    out = run(ports);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(log.lines.mid(2), QStringList({"Success: Wrote pan_id to Memory",
                                             "Not enough information in content.txt"}));

    // One row, all written: the power-cycle line, then the reset advice and the short closing.
    request.content_file = write("content.txt", "pan_id : 0x0083 : 0x02 : 4321\n");
    out = run(ports);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(log.lines.mid(2), QStringList({"Success: Wrote pan_id to Memory",
                                             "If cloning to a new ZC, then power cycle/restart "
                                             "the device to complete the procedure."}) +
                                    kResetAdvice +
                                    QStringList({kTimestamp, "Window is now operational."}));
}

// Both ports are selected and different, so the clone checks pass unless a test changes the files.
class CloneRun : public StartRun {
protected:
    CloneRun() {
        request.mode = Mode::Clone;
        request.read_port = "sim-source";
        request.read_port_selected = true;
        request.write_port = "sim-target";
        request.write_port_selected = true;
    }
};

TEST_F(CloneRun, AReadWithoutMarkedRegionsNeverTouchesTheTarget) {
    // No name ends in *, so there is nothing to clone: only the source is opened, the target
    // receives no frames and the content file is left as it was.
    request.id_file = write("config_nv_regions.txt", "NV Region : Item ID\npan_id : 0x0083\n");
    SimFixture source("source", source_image());
    SimFixture target("target", target_image());
    const RunOutcome out = run(sim_ports({{"sim-source", &source}, {"sim-target", &target}}));
    EXPECT_TRUE(out.error);
    EXPECT_EQ(log.lines, QStringList({"No data to read from. Check the config_nv_regions.txt",
                                      "To clone data make sure the region name ends with a *"}));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(target.received_frames().isEmpty());
    EXPECT_EQ(out.lists.write_ports, false);
    EXPECT_EQ(out.lists.read_ports, true);
    EXPECT_EQ(file_text(request.content_file), "old content\n");
}

// A source that hangs up in the middle of the read: one line, no closing
// lines, no write phase, the earlier content file kept, the lists of the
// read phase restored.
TEST_F(CloneRun, ALostSourceEndsTheRunWithOneLine) {
    // Two regions read, each reply followed by its settling ping's.
    SimFixture source("source", source_image(), {"--hangup-after", "4"});
    SimFixture target("target", target_image());
    const RunOutcome out = run(sim_ports({{"sim-source", &source}, {"sim-target", &target}}));

    EXPECT_TRUE(out.error);
    EXPECT_TRUE(out.port_lost);
    ASSERT_FALSE(log.lines.isEmpty());
    const QString last = log.lines.last();
    // The port is named as the request gave it, never by the pty path.
    EXPECT_TRUE(last.startsWith("Connection to sim-source lost: ")) << last.toStdString();
    EXPECT_TRUE(last.endsWith(". Nothing more was sent.")) << last.toStdString();
    EXPECT_FALSE(last.contains("pts/")) << last.toStdString();
    EXPECT_EQ(log.lines.filter("Connection to").size(), 1);
    EXPECT_EQ(log.lines.mid(2, 2), QStringList({"Success: Data Read for ieee_address",
                                                "Success: Data Read for pan_id"}));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(target.received_frames().isEmpty());
    // A lost read leaves the earlier content file untouched.
    EXPECT_EQ(file_text(request.content_file), "old content\n");
    EXPECT_EQ(out.lists.read_ports, true);
    EXPECT_EQ(out.lists.regions, true);
    EXPECT_EQ(out.lists.write_ports, false);
    EXPECT_TRUE(out.lists.enable_read_file);
}

// The target hangs up in the middle of the write: one line, the write-port
// list restored, no closing lines.
TEST_F(CloneRun, ALostTargetEndsTheRunWithOneLine) {
    SimFixture source("source", source_image());
    // Here the read finishes first, which is why both ports were opened and the read-complete line
    // is in the log.
    SimFixture target("target", target_image(), {"--hangup-after", "1"});
    const RunOutcome out = run(sim_ports({{"sim-source", &source}, {"sim-target", &target}}));

    EXPECT_TRUE(out.port_lost);
    EXPECT_TRUE(log.lines.contains(kReadComplete));
    EXPECT_TRUE(log.lines.last().startsWith("Connection to sim-target lost: "))
        << log.lines.last().toStdString();
    EXPECT_EQ(out.lists.write_ports, true);
    EXPECT_EQ(out.lists.read_ports, true);
    EXPECT_EQ(opened.size(), 2u);
}

// The group table is longer than one read: the clone copies the 0xF7 bytes
// read less the last 28, i.e. its first 0xDB bytes, and leaves the rest of
// the target's item alone.
TEST_F(CloneRun, AMarkedGroupTableCopiesItsFirst0xDBBytes) {
    // Only group_table is marked, so it is the one region cloned.
    request.id_file =
        write("config_nv_regions.txt", "NV Region : Item ID\ngroup_table* : 0x0042\n");
    SimFixture source("source", source_image());
    SimFixture target("target", target_image());
    // Target's value before the clone, kept to check that its untouched part survives.
    const QString before = nv_values(target.memory()).value("0042");
    const RunOutcome out = run(sim_ports({{"sim-source", &source}, {"sim-target", &target}}));

    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.failures, 0);
    // Values are shown most significant byte first: the item's first bytes
    // are the text's last digits.
    const QString from = nv_values(source.memory()).value("0042");
    const QString after = nv_values(target.memory()).value("0042");
    // 0x142 bytes give 2 * 0x142 = 644 hex digits; the item's length on the target is unchanged.
    ASSERT_EQ(after.size(), 2 * 0x142);
    // Worked number: 0xF7 bytes read less 28 is 247 - 28 = 219 = 0xDB. Because the first bytes are
    // the last digits, these are the right-hand 438 digits.
    EXPECT_EQ(after.right(2 * 0xDB), from.right(2 * 0xDB));
    // The remaining 0x142 - 0xDB = 103 bytes, the left-hand 206 digits, keep the target's earlier
    // value.
    EXPECT_EQ(after.left(2 * (0x142 - 0xDB)), before.left(2 * (0x142 - 0xDB)));
    EXPECT_NE(after, before);
}

// A table partly read and then refused on write is one region not copied,
// named in both phases and counted once.
TEST_F(CloneRun, ARegionThatFailsInBothPhasesCountsOnce) {
    // The two options make one tc_link_key_table entry fail to read on the source and another fail
    // to write on the target; the table still counts as one failure.
    SimFixture source("source", source_image(), {"--silent", "2133/0004/0001"});
    SimFixture target("target", target_image(), {"--status", "2135/0004/0000=0a"});
    const RunOutcome out = run(sim_ports({{"sim-source", &source}, {"sim-target", &target}}));
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.failures, 1);
    EXPECT_TRUE(
        log.lines.contains("Failure: Could not read tc_link_key_table entry 0x0001 (no "
                           "reply)"))
        << log.lines.join('\n').toStdString();
    EXPECT_TRUE(
        log.lines.contains("Failure: Could not write to: tc_link_key_table entry 0x0000 (61350a)"));
    EXPECT_TRUE(
        log.lines.contains("Clone incomplete: 1 region(s) were not copied. Check the "
                           "lines above and run Clone Content again."));
}

// The bar follows the work: one step per region read, row written and value
// read back, never back, and 100 only once the last of those requests was
// answered. Each value is recorded with the requests (settling pings aside)
// the devices had received by then.
TEST_F(CloneRun, TheBarReaches100WithTheLastRequest) {
    struct Step {
        double value;
        int requests;
    };
    // Progress that records each bar value together with the requests counted at that moment.
    class RequestCountingBar : public Progress {
    public:
        explicit RequestCountingBar(std::vector<const SimFixture*> sims) : sims_(std::move(sims)) {}
        void bar_update(double value) override { steps.push_back({value, requests()}); }
        // Recounts every received frame of every watched fixture on each call, so the count is
        // always the total so far.
        int requests() const {
            int n = 0;
            for (const SimFixture* sim : sims_) {
                for (const QString& frame : sim->received_frames()) {
                    // Frames equal to this one fixed string never raise the count.
                    n += frame == "fe00210120" ? 0 : 1;
                }
            }
            return n;
        }
        std::vector<Step> steps;

    private:
        std::vector<const SimFixture*> sims_;
    };
    // The source image's own value for table entry 0x0000, so the content row below carries data
    // of the right length.
    const QString entry = nv_values(file_text(source_image())).value("01/0004/0000");
    // The length field is the value's byte count in hex: 38 hex digits would give 19 bytes,
    // written as "0x13".
    const QString content = write("content.txt",
                                  "pan_id : 0x0083 : 0x02 : 4321\n"
                                  "channel_list : 0x0084 : 0x04 : 00000800\n"
                                  "tc_link_key_table : 0x0004 : 0x01 : 0x0000 : 0x" +
                                      QByteArray::number(static_cast<int>(entry.size() / 2), 16) +
                                      " : " + entry.toLatin1() + "\n");
    struct Case {
        const char* name;
        Mode mode;
        bool verify;
        // Example: a clone with read-back is 3 region reads + 5 rows written + 5 rows read back =
        // 13 steps.
        int steps;  // after the two zeros of the checks
        QStringList target_faults = {};
        int failures = 0;
    };
    const Case cases[] = {
        {"write from a file", Mode::Write, false, 3},
        {"write from a file, read back", Mode::Write, true, 3 + 3},
        // Three marked region lines; five rows (a table of three entries).
        {"clone, read back", Mode::Clone, true, 3 + 5 + 5},
        {"clone", Mode::Clone, false, 3 + 5},
        // Nothing written, so nothing to read back: that stage is done at once.
        {"write from a file, every write refused, read back",
         Mode::Write,
         true,
         3 + 1,
         {"--status", "2109=01", "--status", "2135=01"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFixture source("source", source_image());
        SimFixture target("target", target_image(), c.target_faults);
        request.mode = c.mode;
        request.verify_after_writing = c.verify;
        // Only Write uses the content file as input; Clone gets a fresh read_content.txt to
        // replace.
        request.write_from_file = c.mode == Mode::Write;
        request.content_file =
            c.mode == Mode::Write ? content : write("read_content.txt", "old content\n");
        // A write touches only the target, so only the target's frames are counted; a clone counts
        // both devices.
        RequestCountingBar counted(c.mode == Mode::Write
                                       ? std::vector<const SimFixture*>{&target}
                                       : std::vector<const SimFixture*>{&source, &target});
        // Called directly, since run() would pass the fixture's bar rather than the counting one.
        const RunOutcome out = run_start_process(
            request, log, counted, keywords,
            sim_ports({{"sim-source", &source}, {"sim-target", &target}}), clock());
        ASSERT_FALSE(out.error) << log.lines.join('\n').toStdString();
        ASSERT_EQ(out.failures, c.failures) << log.lines.join('\n').toStdString();

        const std::vector<Step>& steps = counted.steps;
        // The two zeros from the checks, plus one step per unit of work.
        ASSERT_EQ(steps.size(), static_cast<size_t>(2 + c.steps));
        // Neither the bar nor the request count may ever go back.
        for (size_t i = 1; i < steps.size(); ++i) {
            EXPECT_GE(steps[i].value, steps[i - 1].value) << "step " << i;
            EXPECT_GE(steps[i].requests, steps[i - 1].requests) << "step " << i;
        }
        // Every step before the last stays below 99.9, so the bar cannot look full early.
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            EXPECT_LT(steps[i].value, 99.9) << "step " << i << " of " << steps.size();
        }
        EXPECT_DOUBLE_EQ(steps.back().value, 100);
        // A count equal to the final total shows no request was sent after the bar reached 100.
        EXPECT_EQ(steps.back().requests, counted.requests()) << "requests after the bar was full";
    }
}
