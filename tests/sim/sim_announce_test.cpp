/*
 * Starts the coordinator simulator through SimFixture and checks how it announces its
 * pseudo-terminal as a symbolic link in a per-user folder. The tests cover how long the link
 * lasts, the folders' permissions, refusal of unsafe folders and names, one running simulator per
 * name, the /tmp fallback when no runtime folder is set, the help text, and the program's own
 * discovery of announced simulators. Most tests hand each simulator a fresh temporary runtime
 * folder, so links from different tests never meet. A refused start shows as a std::runtime_error
 * from the SimFixture constructor, whose message the tests search.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <iostream>

#include "device/port_discovery.h"
#include "device/serial_link.h"
#include "sim_fixture.h"
#include "sim_wire.h"

using namespace simtest;

namespace {

// lstat, so a link reports its own mode, not its target's. Only the permission and special bits
// (07777) are kept, and -1 means the path does not exist.
int mode_of(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// list_ports finds nothing, so every port discovery returns comes from the announce folder.
DiscoveryEnv linux_env(const QString& announce_dir) {
    DiscoveryEnv env;
    env.platform = Platform::Linux;
    env.list_ports = [] { return QVector<PortInfo>{}; };
    env.open_port = open_serial_link;
    env.announce_dir = announce_dir;
    return env;
}

}  // namespace

// The link appears in private folders while the simulator runs and is gone
// after it ends, by SIGTERM or SIGINT.
TEST(SimAnnounce, LinkLivesAsLongAsTheSimulator) {
    // A new simulator for each signal, so each run starts from a fresh link.
    for (int sig : {SIGTERM, SIGINT}) {
        SimFixture sim("announced");
        const QString link = sim.announce_dir() + "/announced";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.pty_path());
        EXPECT_TRUE(sim.pty_path().startsWith("/dev/pts/"));
        EXPECT_EQ(mode_of(sim.runtime_dir() + "/tessarel"), 0700);
        EXPECT_EQ(mode_of(sim.announce_dir()), 0700);

        ::kill(static_cast<pid_t>(sim.process_id()), sig);
        // Both signals must end the simulator in time and take its link away.
        EXPECT_TRUE(sim.wait_for_exit()) << sig;
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << sig;
        // Nothing is left behind, the lock file included.
        EXPECT_TRUE(
            QDir(sim.announce_dir())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty())
            << sig;
    }
}

TEST(SimAnnounce, TerminalStaysUsableAcrossReopens) {
    SimFixture sim("reopen");
    // Three rounds of opening, pinging and closing the terminal; each round must still get the
    // reply.
    for (int round = 0; round < 3; ++round) {
        Wire wire(sim.pty_path());
        wire.send(kPing);
        EXPECT_EQ(wire.read_like(kPingReply), hex(kPingReply)) << round;
    }
}

// Each case either prepares an unsafe runtime folder and expects its message in the refusal, or
// passes a bad name and expects the message to point at --name.
TEST(SimAnnounce, UnsafeFoldersAndNamesAreRefused) {
    struct Case {
        const char* name;
        // Returning false skips the case with a note instead of failing it.
        std::function<bool(const QString& runtime)> prepare;  // false: cannot be set up here
        const char* sim_name;
        const char* message;
    };
    const Case cases[] = {
        {"group-writable folder",
         [](const QString& rt) {
             QDir(rt).mkdir("tessarel");
             // Mode 0730: the group may write, which must be refused.
             QFile::setPermissions(rt + "/tessarel", QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::WriteGroup |
                                                         QFile::ExeGroup);
             return true;
         },
         "a", "writable by group or others"},
        {"coordinators folder is a link elsewhere",
         [](const QString& rt) {
             QDir(rt).mkpath("tessarel/elsewhere");
             ::chmod(QFile::encodeName(rt + "/tessarel").constData(), 0700);
             // coordinators becomes a link to a folder, not a folder itself.
             return QFile::link(rt + "/tessarel/elsewhere", rt + "/tessarel/coordinators");
         },
         "a", "not a folder"},
        {"folder of another user",
         [](const QString& rt) {
             QDir(rt).mkdir("tessarel");
             ::chmod(QFile::encodeName(rt + "/tessarel").constData(), 0700);
             const QByteArray path = QFile::encodeName(rt + "/tessarel");
             // Giving a file to another user usually needs privilege; without it chown fails and
             // the case is skipped.
             return ::chown(path.constData(), getuid() + 1, getgid()) == 0;
         },
         "a", "owned by another user"},
        {"name with a dot", [](const QString&) { return true; }, "a.b", "--name"},
        {"name with a slash", [](const QString&) { return true; }, "../x", "--name"},
    };
    for (const Case& c : cases) {
        QTemporaryDir runtime;
        if (!c.prepare(runtime.path())) {
            std::cout << "skipped (cannot be set up here): " << c.name << "\n";
            continue;
        }
        try {
            // Construction must throw; getting past it means the simulator accepted the setup.
            SimFixture sim(c.sim_name, QString(), {}, runtime.path());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(SimAnnounce, OneNameOneSimulatorAndStaleLinksReplaced) {
    QTemporaryDir runtime;
    const QString dir = runtime.path() + "/tessarel/coordinators";
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(runtime.path() + "/tessarel").constData(), 0700);
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // A link left behind under the name about to be used, leading to a terminal that does not
    // exist.
    QFile::link("/dev/pts/no-such-terminal", dir + "/left-behind");

    // The new simulator replaces the stale link with one to its own terminal.
    SimFixture sim("left-behind", QString(), {}, runtime.path());
    EXPECT_EQ(QFileInfo(dir + "/left-behind").symLinkTarget(), sim.pty_path());
    try {
        SimFixture twin("left-behind", QString(), {}, runtime.path());
        ADD_FAILURE() << "a second simulator took the same name";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("already running"), std::string::npos) << e.what();
    }
    // The refused twin did not take the link away from the running one.
    EXPECT_EQ(QFileInfo(dir + "/left-behind").symLinkTarget(), sim.pty_path());
}

TEST(SimAnnounce, WithoutRuntimeDirTheTmpFolderIsUsed) {
    // The test process id in the name keeps parallel runs from sharing a link in the shared /tmp
    // folder.
    const QString name = QStringLiteral("fallback-%1").arg(QCoreApplication::applicationPid());
    const QString link = QStringLiteral("/tmp/tessarel-%1/coordinators/").arg(getuid()) + name;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.start(SimFixture::program(), {"--name", name});
    // The first line of output is "ready " and the terminal path, which must be where the link
    // leads.
    ASSERT_TRUE(p.waitForReadyRead(5000)) << p.readAllStandardError().toStdString();
    const QString ready = QString::fromLatin1(p.readLine()).trimmed();
    EXPECT_EQ("ready " + QFileInfo(link).symLinkTarget(), ready);
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(5000));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(SimAnnounce, HelpListsEveryOption) {
    QProcess p;
    p.start(SimFixture::program(), {"--help"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromLatin1(p.readAllStandardOutput());
    // Each name must appear in the help output; for "@K", "0A" and "0C" this is only a substring
    // check.
    for (const char* option :
         {"--name", "--image", "--save", "--trace", "--silent", "--bad-fcs", "--status", "--late",
          "--noise", "--unsolicited", "--short", "--hangup-after", "--pace", "--latency",
          "--duplicate", "--ignore-write", "@K", "0A", "0C"}) {
        EXPECT_TRUE(help.contains(option)) << option;
    }
}

// The tool's own discovery lists simulators announced in one folder, and
// skips links that lead nowhere or to something other than a terminal.
TEST(SimAnnounce, ToolDiscoveryListsTheSimulators) {
    QTemporaryDir runtime;
    SimFixture alpha("alpha", SimFixture::shipped_image("source_coordinator.img"), {},
                     runtime.path());
    auto beta = std::make_unique<SimFixture>(
        "beta", SimFixture::shipped_image("target_coordinator.img"), QStringList(), runtime.path());
    const QString dir = alpha.announce_dir();
    ASSERT_EQ(dir, beta->announce_dir());
    // Two links discovery must skip: one leading nowhere, one to a regular file.
    QFile::link("/dev/pts/no-such-terminal", dir + "/ghost");
    QTemporaryDir other;
    const QString plain = write_file(other, "plain", "not a terminal");
    QFile::link(plain, dir + "/plain");

    const DiscoveryEnv env = linux_env(dir);
    // Only the two live simulators are listed, each as "sim-" and its name.
    EXPECT_EQ(serial_ports(env), QStringList({"sim-alpha", "sim-beta"}));
    EXPECT_EQ(device_path_for(Platform::Linux, alpha.display_name(), dir), alpha.pty_path());

    // Destroying beta ends its simulator and removes its link, so it drops out of the list.
    beta.reset();
    EXPECT_EQ(serial_ports(env), QStringList({"sim-alpha"}));
}
