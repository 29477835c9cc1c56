/*
 * Launches the built program as a child process and checks how it starts in a controlled
 * environment, and calls the display check directly. One test feeds cases through run_app and
 * compares exit status and both output streams: without a display the program prints one line and
 * exits, errors on the command line are reported before the display check, and --version runs
 * without a display. A second test checks display_available over a table of environments and
 * arguments. The third starts the program under an offscreen platform with the startup report
 * turned on and checks the timings in the one line it prints.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/command_line.h"

#ifndef TESSAREL_APP_PATH
#error "TESSAREL_APP_PATH must name the tessarel binary"
#endif

namespace {

// Expected standard error, exactly, for every case that lacks a display.
const char kNeedsDisplay[] =
    "Tessarel needs a display: run it from a desktop session or under xvfb-run, e.g. xvfb-run "
    "tessarel\n";

// The defaults (exit_code -1, crashed true) are what a run that never finishes returns, so such a
// run fails every check on it.
struct AppRun {
    int exit_code = -1;
    bool crashed = true;
    QString out;
    QString err;
};

// Runs the window's program with nothing in its environment but `env` (and the
// sanitizers' settings, so that a sanitized build still reports where it should).
AppRun run_app(const QStringList& args, const QStringList& env) {
    // "-i" makes env start from an empty environment. The sanitizer settings found here are passed
    // on, then the case's variables, the program path and its arguments.
    QStringList command{QStringLiteral("-i")};
    const QProcessEnvironment here = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (here.contains(QString::fromLatin1(name))) {
            command << QString::fromLatin1(name) + '=' + here.value(QString::fromLatin1(name));
        }
    }
    command << env << QStringLiteral(TESSAREL_APP_PATH) << args;
    QProcess process;
    process.start(QStringLiteral("env"), command);
    AppRun r;
    // Up to 30 seconds for the program; past that it is killed, given 5 seconds to go, and the
    // defaults are returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return r;
    }
    r.crashed = process.exitStatus() != QProcess::NormalExit;
    r.exit_code = process.exitCode();
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

}  // namespace

// Without a display the program says in one line what to do instead of
// letting Qt abort; the command line is still checked first, Qt's own options
// included, and --version needs no display at all.
TEST(NoDisplay, StartsWithOneLineAndAnExitStatus) {
    // Exit status 1 means no display, 2 a command-line error and 0 --version. An unknown option is
    // reported even under the offscreen platform, and after Qt's own options have been taken with
    // their values.
    const struct {
        const char* name;
        QStringList args;
        QStringList env;
        int exit_code;
        const char* out;
        const char* err;
    } cases[] = {
        {"empty environment", {}, {}, 1, "", kNeedsDisplay},
        {"Qt's own options",
         {"-style", "fusion", "-reverse", "-qwindowtitle", "T"},
         {},
         1,
         "",
         kNeedsDisplay},
        {"X11 platform without an X display",
         {"-platform", "xcb"},
         {"WAYLAND_DISPLAY=w-0"},
         1,
         "",
         kNeedsDisplay},
        {"unknown option",
         {"--bogus"},
         {},
         2,
         "",
         "tessarel: Unknown option 'bogus'. Try 'tessarel --help'.\n"},
        {"unknown option after Qt's",
         {"-style", "fusion", "-x"},
         {},
         2,
         "",
         "tessarel: Unknown option 'x'. Try 'tessarel --help'.\n"},
        {"Qt's option without its value",
         {"-style"},
         {},
         2,
         "",
         "tessarel: Missing value after '-style'. Try 'tessarel --help'.\n"},
        {"unknown option with a platform",
         {"--bogus"},
         {"QT_QPA_PLATFORM=offscreen"},
         2,
         "",
         "tessarel: Unknown option 'bogus'. Try 'tessarel --help'.\n"},
        {"version", {"--version"}, {}, 0, "tessarel " TESSAREL_TEST_VERSION "\n", ""},
    };
    // Qt warns when a platform that needs no display has no runtime folder.
    QTemporaryDir runtime;
    // Every case gets the same temporary runtime folder added to its environment.
    for (const auto& c : cases) {
        const AppRun r = run_app(c.args, c.env + QStringList{"XDG_RUNTIME_DIR=" + runtime.path()});
        EXPECT_FALSE(r.crashed) << c.name;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
        EXPECT_EQ(r.out.toStdString(), c.out) << c.name;
        EXPECT_EQ(r.err.toStdString(), c.err) << c.name;
    }
}

// Which environments and command lines name a display, or a Qt platform that
// needs none.
TEST(NoDisplay, DisplayComesFromTheEnvironmentOrTheCommandLine) {
    // The table's rules: an empty DISPLAY counts as none. offscreen, minimal and vnc (options
    // after ':' included) need no display. xcb needs DISPLAY and wayland needs WAYLAND_DISPLAY,
    // and a ';' list is satisfied by any of its entries. -platform or --platform overrides
    // QT_QPA_PLATFORM both ways, and -display names a display. "platform" as the value of -style
    // is not taken as an option.
    const struct {
        QStringList args;
        QStringList env;
        bool available;
    } cases[] = {
        {{}, {}, false},
        {{}, {"DISPLAY="}, false},
        {{}, {"DISPLAY=:0"}, true},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, true},
        {{}, {"QT_QPA_PLATFORM=offscreen"}, true},
        {{}, {"QT_QPA_PLATFORM=minimal"}, true},
        {{}, {"QT_QPA_PLATFORM=vnc:size=800x600"}, true},
        {{}, {"QT_QPA_PLATFORM=xcb"}, false},
        {{}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland", "DISPLAY=:1"}, false},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"}, true},
        {{}, {"QT_QPA_PLATFORM=wayland-egl", "WAYLAND_DISPLAY=w"}, true},
        {{"-platform", "offscreen"}, {}, true},
        {{"--platform", "minimal"}, {"QT_QPA_PLATFORM=xcb"}, true},
        {{"-platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, false},
        {{"-display", ":2"}, {}, true},
        {{"-style", "platform"}, {}, false},
    };
    for (const auto& c : cases) {
        // Starts empty and splits each pair at its first '=', so "DISPLAY=" is inserted with an
        // empty value rather than skipped.
        QProcessEnvironment env;
        for (const QString& pair : c.env) {
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        }
        // The program name goes first, as in argv.
        const QStringList arguments = QStringList{QStringLiteral("tessarel")} + c.args;
        EXPECT_EQ(display_available(arguments, env), c.available)
            << qPrintable(c.args.join(' ')) << " / " << qPrintable(c.env.join(' '));
    }
}

// The start-up report the benchmark reads: one line, measured from the
// launcher's time when one is given (exact), else from the kernel's start
// time; the time from main() is part of the time from the start.
TEST(StartupReport, CountsFromTheLaunchersTimeWhenGiven) {
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    // Offscreen platform, fresh home and runtime folders, the report turned on, and exit once
    // started, so the run ends by itself.
    const QStringList env{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.path(),
                          "XDG_RUNTIME_DIR=" + runtime.path(), "TESSAREL_STARTUP_REPORT=1",
                          "TESSAREL_EXIT_AFTER_STARTUP=1"};
    // MultilineOption lets the report line sit anywhere in standard error, with ^ and $ anchoring
    // it to a line of its own.
    const QRegularExpression line(
        "^tessarel startup: first_paint_ms=([0-9.]+) paint_event_ms=([0-9.]+) "
        "main_ms=([0-9.]+) rss_kb=([0-9]+) size=([0-9]+)x([0-9]+)$",
        QRegularExpression::MultilineOption);
    const auto report = [&](const QStringList& more) {
        const AppRun r = run_app({}, env + more);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exit_code, 0) << qPrintable(r.err);
        const QRegularExpressionMatch m = line.match(r.err);
        EXPECT_TRUE(m.hasMatch()) << qPrintable(r.err);
        return m;
    };
    // Nanoseconds since the epoch: milliseconds × 1 000 000, less 5 000 000 000 ns (5 s). The
    // launcher's time is thus set five seconds in the past.
    const qint64 five_seconds_ago =
        QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000000LL - 5000000000LL;
    const QRegularExpressionMatch launched =
        report({"TESSAREL_STARTUP_LAUNCHED_NS=" + QString::number(five_seconds_ago)});
    const QRegularExpressionMatch kernel = report({});
    // For both runs, the paint-event and main() times are no larger than first paint, and memory
    // and width are positive.
    for (const QRegularExpressionMatch* m : {&launched, &kernel}) {
        const double first_paint = m->captured(1).toDouble();
        EXPECT_LE(m->captured(2).toDouble(), first_paint);
        EXPECT_LE(m->captured(3).toDouble(), first_paint);
        EXPECT_GT(m->captured(4).toLongLong(), 0);
        EXPECT_GT(m->captured(5).toInt(), 0);
    }
    // Counted from five seconds back, first paint is at least 5000 ms; under 65 000 ms allows up
    // to a minute of real start-up.
    EXPECT_GE(launched.captured(1).toDouble(), 5000.0);
    EXPECT_LT(launched.captured(1).toDouble(), 5000.0 + 60000.0);
    // Counted from the kernel's start time, the same start-up stays under the five seconds the
    // launcher case adds.
    EXPECT_LT(kernel.captured(1).toDouble(), 5000.0);
}
