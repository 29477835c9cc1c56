#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// The options that Qt's application objects and its X11 platform take off the
// command line, those that take a value first.
const char kQtValueOptions[] =
    "platform platformpluginpath platformtheme plugin qwindowgeometry geometry qwindowicon icon "
    "qwindowtitle title session style stylesheet display name visual qmljsdebugger";
const char kQtFlagOptions[] = "reverse testability widgetcount nograb dograb qdebug qdevel";

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    // Qt's own help option comes with --help-all, which needs the window's
    // application object to answer; these two never do. `with_qt_options`
    // adds Qt's own options, for a command line that no application object
    // has seen.
    explicit Parser(bool with_qt_options = false)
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
        if (with_qt_options) {
            for (const QString& name : QString::fromLatin1(kQtValueOptions).split(' ')) {
                parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
            }
            for (const QString& name : QString::fromLatin1(kQtFlagOptions).split(' ')) {
                parser.addOption(QCommandLineOption(name));
            }
        }
    }
};

// Reports what `p` found wrong with `arguments`, if anything; the exit code.
std::optional<int> report_unknown(Parser& p, const QStringList& arguments) {
    if (p.parser.parse(arguments)) {
        return std::nullopt;
    }
    std::fprintf(stderr, "%s: %s Try '%s --help'.\n",
                 qPrintable(QCoreApplication::applicationName()), qPrintable(p.parser.errorText()),
                 qPrintable(QCoreApplication::applicationName()));
    return 2;
}

// The value that follows `-name` or `--name` on the command line; "" when
// there is none.
QString qt_option_value(const QStringList& arguments, const QString& name) {
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1Char('-') + name || arguments[i] == QLatin1String("--") + name) {
            return arguments[i + 1];
        }
    }
    return QString();
}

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
    return report_unknown(p, arguments);
}

bool display_available(const QStringList& arguments, const QProcessEnvironment& env) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const bool x11 = !qt_option_value(arguments, QStringLiteral("display")).isEmpty() ||
                     !env.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    QString platforms = qt_option_value(arguments, QStringLiteral("platform"));
    if (platforms.isEmpty()) {
        platforms = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    }
    if (platforms.isEmpty()) {
        return x11 || wayland;
    }
    // A list of platforms to try in turn, each with its own ":parameters".
    for (const QString& choice : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = choice.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb")) {
            if (x11) {
                return true;
            }
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland) {
                return true;
            }
        } else {
            return true;  // offscreen, minimal, vnc, linuxfb, eglfs, ...
        }
    }
    return false;
#else
    Q_UNUSED(arguments);
    Q_UNUSED(env);
    return true;
#endif
}

int refuse_without_display(const QStringList& arguments) {
    Parser p(true);
    if (const std::optional<int> wrong = report_unknown(p, arguments)) {
        return *wrong;
    }
    std::fprintf(stderr,
                 "Tessarel needs a display: run it from a desktop session or under xvfb-run, "
                 "e.g. xvfb-run %s\n",
                 qPrintable(QCoreApplication::applicationName()));
    return 1;
}
