// Ctrl-C and SIGTERM stop tessarel-cli between two requests: the port is
// closed, a read keeps the earlier content file, a write names what it
// wrote and what it did not, and the status is 4.
#include <signal.h>
#include <QDeadlineTimer>
#include <QThread>

#include "cli_bench.h"

namespace {

// Reads the program's standard output until a line starts with `start`.
QByteArray output_until(QProcess& process, const QByteArray& start) {
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.startsWith(start) && !out.contains("\n" + start) && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains(start)) << out.toStdString();
    return out;
}

// The names after `label` on the line that starts with it, up to the full stop.
QStringList names_after(const QStringList& lines, const QString& label) {
    for (const QString& line : lines) {
        if (line.startsWith(label)) {
            QString names = line.mid(label.size());
            names.chop(1);
            return names == "none" ? QStringList() : names.split(", ");
        }
    }
    ADD_FAILURE() << "no line starts with " << label.toStdString();
    return {};
}

}  // namespace

TEST_F(CliBench, CtrlCDuringAReadKeepsTheEarlierFile) {
    put_file(data_file("read_content.txt"), "earlier content\n");
    auto source = sim("source", source_image(), {"--latency", "40"});
    std::unique_ptr<QProcess> process = start_cli(in_data() + QStringList{"read", "sim-source"});
    const QByteArray first = output_until(*process, "Success: Data Read for");
    ASSERT_EQ(::kill(static_cast<pid_t>(process->processId()), SIGINT), 0);
    CliResult r = finish_cli(*process);
    r.out.prepend(QString::fromLocal8Bit(first));

    EXPECT_EQ(r.exit_code, 4) << r.text();
    const QStringList lines = r.out_lines();
    ASSERT_GE(lines.size(), 2) << r.text();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"Connection to sim-source lost: interrupted by the user. Nothing more "
                           "was sent.",
                           "Stopped on request: read_content.txt keeps its earlier content."}))
        << r.text();
    EXPECT_FALSE(r.out.contains("Read Complete")) << r.text();
    EXPECT_EQ(file_bytes(data_file("read_content.txt")), "earlier content\n");
    EXPECT_FALSE(QFileInfo::exists(data_file("backups")));

    // The port was closed: the next read finds it as before.
    r = cli(in_data() + QStringList{"read", "sim-source", "--regions", "pan_id", "-q"});
    EXPECT_EQ(r.exit_code, 0) << r.text();
}

// A write holds back its success lines until the values have been read
// back, so a stopped write says from its requests what was sent.
TEST_F(CliBench, SigtermDuringAWriteNamesWhatWasSent) {
    QString file;
    {
        auto source = sim("source", source_image());
        file = content_from("sim-source");
    }
    auto target = sim("target", target_image(), {"--latency", "40"});
    const NvValues before = nv_values(target->memory());
    std::unique_ptr<QProcess> process =
        start_cli(in_data() + QStringList{"write", "sim-target", file, "--frame-counter-margin",
                                          "0", "--json"});
    QByteArray err;
    const QDeadlineTimer deadline(30000);
    while (!err.contains("While in operation") && !deadline.hasExpired()) {
        process->waitForReadyRead(100);
        err += process->readAllStandardError();
    }
    // About 25 of the file's 120 rows take a second.
    QThread::msleep(1000);
    ASSERT_EQ(::kill(static_cast<pid_t>(process->processId()), SIGTERM), 0);
    CliResult r = finish_cli(*process);
    r.err.prepend(QString::fromLocal8Bit(err));
    EXPECT_EQ(r.exit_code, 4) << r.text();
    const QStringList lines = r.err_lines();
    EXPECT_TRUE(lines.contains(
        "Connection to sim-target lost: interrupted by the user. Nothing more was sent."))
        << r.text();

    // Every region of the file is named once: sent, partly sent or not sent.
    const QStringList sent = names_after(lines,
                                         "Stopped on request. Sent to sim-target before "
                                         "the stop: ");
    const QStringList not_sent = names_after(lines, "Not sent: ");
    const QStringList partly = lines.filter(QRegularExpression("^Partly sent: ")).isEmpty()
                                   ? QStringList()
                                   : names_after(lines, "Partly sent: ");
    const QMap<QString, NvValues> in_file = values_by_region(QString::fromLatin1(file_bytes(file)));
    ASSERT_EQ(in_file.size(), 17);
    ASSERT_FALSE(sent.isEmpty()) << r.text();
    ASSERT_FALSE(not_sent.isEmpty()) << r.text();
    QStringList named = sent + partly + not_sent;
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, in_file.keys()) << r.text();
    const QJsonObject summary = r.json();
    EXPECT_EQ(summary["outcome"].toString(), "interrupted");
    EXPECT_EQ(string_list(summary["sent"]), sent);
    EXPECT_EQ(string_list(summary["not_sent"]), not_sent);

    // What it says was sent is on the device; what it says was not is as it was.
    const NvValues after = nv_values(target->memory());
    for (const QString& region : sent) {
        const NvValues& values = in_file[region];
        for (auto it = values.begin(); it != values.end(); ++it) {
            EXPECT_EQ(after.value(it.key()), it.value()) << (region + " " + it.key()).toStdString();
        }
    }
    for (const QString& region : not_sent) {
        const NvValues& values = in_file[region];
        for (auto it = values.begin(); it != values.end(); ++it) {
            EXPECT_EQ(after.value(it.key()), before.value(it.key()))
                << (region + " " + it.key()).toStdString();
        }
    }
    EXPECT_EQ(not_sent.last(), "nwk_security_material");
}

TEST_F(CliBench, CtrlCDuringTheReadOfACloneWritesNothing) {
    auto source = sim("source", source_image(), {"--latency", "40"});
    auto target = sim("target", target_image());
    const NvValues before = nv_values(target->memory());
    std::unique_ptr<QProcess> process =
        start_cli(in_data() + QStringList{"clone", "sim-source", "sim-target", "--json"});
    QByteArray err;
    const QDeadlineTimer deadline(30000);
    while (!err.contains("Success: Data Read for") && !deadline.hasExpired()) {
        process->waitForReadyRead(100);
        err += process->readAllStandardError();
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(process->processId()), SIGINT), 0);
    CliResult r = finish_cli(*process);
    r.err.prepend(QString::fromLocal8Bit(err));
    EXPECT_EQ(r.exit_code, 4) << r.text();
    EXPECT_EQ(r.json()["outcome"].toString(), "interrupted");
    EXPECT_TRUE(r.err_lines().contains("Stopped on request. Nothing was written to sim-target."))
        << r.text();
    EXPECT_EQ(nv_values(target->memory()), before);
    // Only the ping reached the target.
    for (const QString& frame : target->received_frames()) {
        EXPECT_EQ(frame.mid(4, 4), "2101");
    }
}
