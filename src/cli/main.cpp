// tessarel-cli: the operations of the tessarel window from a terminal or a
// script. See `tessarel-cli --help` and the manual page.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/stop_request.h"

#ifndef TESSAREL_VERSION
#error "TESSAREL_VERSION must give the project's version"
#endif

int main(int argc, char** argv) {
    QElapsedTimer elapsed;
    elapsed.start();
    QCoreApplication app(argc, argv);
    // The per-user data folder is the window's.
    QCoreApplication::setApplicationName(QStringLiteral("tessarel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAREL_VERSION));

    // The program's name is dropped here, and parse_command_line puts one back for
    // QCommandLineParser.
    const ParsedCommandLine parsed = parse_command_line(QCoreApplication::arguments().mid(1));
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "tessarel-cli: %s\nTry 'tessarel-cli --help'.\n",
                     qPrintable(parsed.error));
        return kExitRejected;
    }
    const CliOptions& options = parsed.options;
    // Help and version are only looked at when parsing reported no error, so a bad option next to
    // --help still fails with status 2.
    if (options.help) {
        std::fputs(qPrintable(help_text()), stdout);
        return kExitDone;
    }
    if (options.version) {
        std::printf("tessarel-cli %s\n", TESSAREL_VERSION);
        return kExitDone;
    }

    // Installed before the command runs, so Ctrl-C stops it between requests and does not end the
    // process.
    install_stop_handlers();
    int status = kExitDone;
    QJsonObject summary;
    {
        // Closing the block destroys the console, ending the bar's line before the JSON goes to
        // standard output. With --json the log lines go to standard error.
        Console console(options.quiet, options.json);
        status = run_command(options, console, summary);
    }
    if (options.json) {
        // These fields are set after the command has filled in its own, so they replace any fields
        // of the same name.
        summary[QStringLiteral("command")] = options.command;
        summary[QStringLiteral("outcome")] = outcome_name(status);
        summary[QStringLiteral("exit_code")] = status;
        summary[QStringLiteral("elapsed_ms")] = elapsed.elapsed();
        std::fputs(QJsonDocument(summary).toJson(QJsonDocument::Indented).constData(), stdout);
        std::fflush(stdout);
    }
    return status;
}
