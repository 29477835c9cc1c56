#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    // Qt's own help option comes with --help-all, which needs the window's
    // application object to answer; these two never do.
    Parser()
        : help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
               QStringLiteral("Displays this help.")),
          version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                  QStringLiteral("Displays version information.")) {
        parser.addOption(help);
        parser.addOption(version);
        parser.setApplicationDescription(QStringLiteral(
            "Copies the NV state of a network coordinator to another coordinator over USB "
            "serial.\n\nThe data files are used from the working folder when it holds "
            "config_nv_regions.txt, otherwise from the per-user data folder, which is filled "
            "from the installed defaults on first start."));
        // -platform, -style and their like are Qt's, never a run of short options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    }
};

}  // namespace

std::optional<int> answer_help_or_version(int argc, char** argv) {
    if (argc < 2) {
        return std::nullopt;
    }
    // The help text names the program as QCoreApplication knows it.
    QCoreApplication core(argc, argv);
    Parser p;
    p.parser.parse(QCoreApplication::arguments());
    if (p.parser.isSet(p.help)) {
        std::fputs(qPrintable(p.parser.helpText()), stdout);
        return 0;
    }
    if (p.parser.isSet(p.version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

std::optional<int> reject_unknown_options(const QStringList& arguments) {
    Parser p;
    if (p.parser.parse(arguments)) {
        return std::nullopt;
    }
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(p.parser.errorText()),
                 qPrintable(QCoreApplication::applicationName()));
    return 2;
}
