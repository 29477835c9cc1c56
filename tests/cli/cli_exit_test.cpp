// The exit statuses of tessarel-cli for what goes wrong before and during a
// command: a wrong command line or data file (2), a port that is not there,
// not a coordinator or lost (3).
#include "cli_bench.h"

TEST_F(CliBench, RefusedCommandsTouchNoDevice) {
    auto source = sim("source", source_image());
    // sim-mute is announced but silent on 2101, the code that every frame it receives is checked
    // for at the end.
    auto mute = sim("mute", source_image(), {"--silent", "2101"});
    // A content file whose value does not match its length.
    const QString bad = home.filePath("bad.txt");
    // The same bad file also serves as the file argument in the negative-margin case. That case
    // must fail on the margin, so the option is checked before the file.
    put_file(bad,
             "NV Region : Item ID : Sub ID : Length : Data\n"
             "pan_id    : 0x0083           : 0x02   : 7a3c00\n");
    struct Case {
        const char* name;
        QStringList args;
        int exit_code;
        QString message;  // on standard error
    };
    // message is matched as a substring of standard error, so several cases give only a
    // distinctive part of it.
    const Case cases[] = {
        {"no command", {}, 2, "no command given"},
        {"unknown command", {"copy", "sim-source"}, 2, "unknown command 'copy'"},
        {"missing port", {"read"}, 2, "usage: tessarel-cli [OPTIONS] read PORT"},
        {"one port too many", {"form", "sim-source", "sim-mute"}, 2, "usage:"},
        {"unknown option", {"read", "sim-source", "--colour"}, 2, "Unknown option 'colour'"},
        {"option of another command",
         {"clone", "sim-source", "sim-mute", "--out", "x"},
         2,
         "--out does not apply to clone"},
        {"negative margin",
         {"write", "sim-source", bad, "--frame-counter-margin", "-5"},
         2,
         "--frame-counter-margin takes a whole number"},
        {"margin past 32 bits",
         {"clone", "sim-source", "sim-mute", "--frame-counter-margin", "4294967296"},
         2,
         "--frame-counter-margin takes a whole number"},
        {"regions and all",
         {"read", "sim-source", "--regions", "pan_id", "--all"},
         2,
         "--regions and --all exclude each other"},
        {"unknown region",
         {"read", "sim-source", "--regions", "pan_id,nowhere"},
         2,
         "not in config_nv_regions.txt: nowhere"},
        {"no region file",
         {"read", "sim-source", "--regions-file", home.filePath("none.txt")},
         2,
         "no region configuration file at"},
        {"content file fails its checks", {"write", "sim-source", bad}, 2, "failed its checks"},
        {"no content file",
         {"write", "sim-source", home.filePath("none.txt")},
         2,
         "no content file at"},
        {"the same port twice",
         {"clone", "sim-source", source->pty_path()},
         2,
         "are the same port"},
        {"no such coordinator",
         {"read", "sim-nowhere"},
         3,
         "no simulated coordinator is announced as nowhere"},
        {"no such device", {"form", home.filePath("ttyNONE")}, 3, "no port at"},
        {"not a serial port", {"reset", "/dev/null"}, 3, "cannot open /dev/null"},
        {"not a coordinator",
         {"read", "sim-mute", "--regions", "pan_id"},
         3,
         "sim-mute does not answer as a coordinator"},
        {"not a coordinator, by its location",
         {"form", mute->pty_path()},
         3,
         "does not answer as a coordinator"},
    };
    // The expected status separates command-line and data-file mistakes (2) from port problems
    // (3).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = cli(in_data() + c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.text();
        EXPECT_TRUE(r.err.contains(c.message)) << r.text();
        // After every case the data folder's content file is still empty, so no refused command
        // left a read behind.
        EXPECT_EQ(file_bytes(data_file("read_content.txt")), "");
    }
    // Nothing reached the coordinator; the one that is not got pings only.
    EXPECT_EQ(source->received_frames(), QStringList());
    const QStringList pinged = mute->received_frames();
    EXPECT_FALSE(pinged.isEmpty());
    // The "not a coordinator" cases reach sim-mute, but only with the 2101 code it ignores.
    for (const QString& frame : pinged) {
        EXPECT_EQ(frame.mid(4, 4), "2101");
    }
}

// --force takes a port that does not answer a ping: here only the first
// ping goes unanswered, so the read goes through.
TEST_F(CliBench, ForceTakesAPortThatDoesNotAnswerAPing) {
    auto mute = sim("mute", source_image(), {"--silent", "2101@1"});
    const CliResult r = cli(
        in_data() + QStringList{"read", "sim-mute", "--regions", "pan_id", "--force", "--json"});
    // The run ends with status 0 despite the unanswered ping, and standard error carries a warning
    // that names the option.
    EXPECT_EQ(r.exit_code, 0) << r.text();
    EXPECT_TRUE(r.err.contains("sim-mute does not answer a ping; going on (--force)")) << r.text();
    EXPECT_EQ(r.json()["outcome"].toString(), "done");
    EXPECT_EQ(nv_values(QString::fromLatin1(file_bytes(data_file("read_content.txt")))).keys(),
              QStringList{"0083"});
}

TEST_F(CliBench, APortLostInTheMiddleEndsWithStatusThree) {
    put_file(data_file("read_content.txt"), "earlier content\n");
    // The simulator is set to hang up partway through a full read.
    auto flaky = sim("flaky", source_image(), {"--hangup-after", "6"});
    const CliResult r = cli(in_data() + QStringList{"read", "sim-flaky", "--all", "--json"});
    EXPECT_EQ(r.exit_code, 3) << r.text();
    // A lost port gives status 3 and the outcome port-error in the summary.
    EXPECT_EQ(r.json()["outcome"].toString(), "port-error");
    // MultilineOption makes ^ and $ match at line ends, so the lost-connection message must stand
    // on a line of its own.
    EXPECT_TRUE(QRegularExpression("^Connection to sim-flaky lost: .*\\. Nothing more was sent\\.$",
                                   QRegularExpression::MultilineOption)
                    .match(r.err)
                    .hasMatch())
        << r.text();
    // The read did not finish, so the earlier content file is left as it was.
    EXPECT_EQ(file_bytes(data_file("read_content.txt")), "earlier content\n");
    // The simulator process must itself have ended after hanging up.
    EXPECT_TRUE(flaky->wait_for_exit());
}
