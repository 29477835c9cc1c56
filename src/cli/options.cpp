/*
 * Turns the arguments into CliOptions through QCommandLineParser, then checks them in turn. The
 * checks cover the command and its number of arguments against a table, arguments that are empty,
 * options that belong to another command, path options with no value, --regions together with
 * --all, empty region names, and the margin. The first check that fails sets error and returns at
 * once, so the options may be only partly filled. help_text holds the text that main prints for
 * --help.
 */
#include "cli/options.h"

#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QPair>

#include "operations/frame_counter.h"

namespace {

// Bounds on the number of positional arguments after the command name. For example, compare
// accepts 1 or 2. usage is quoted in the error message when the count is outside those bounds.
struct CommandShape {
    int least;  // arguments at least
    int most;   // and at most
    const char* usage;
};

// A function-local static, built on the first call and shared by every later call.
const QHash<QString, CommandShape>& command_shapes() {
    static const QHash<QString, CommandShape> shapes{
        {QStringLiteral("ports"), {0, 0, "ports"}},
        {QStringLiteral("read"), {1, 1, "read PORT"}},
        {QStringLiteral("write"), {2, 2, "write PORT FILE"}},
        {QStringLiteral("clone"), {2, 2, "clone SOURCE TARGET"}},
        {QStringLiteral("compare"), {1, 2, "compare PORT [FILE]"}},
        {QStringLiteral("form"), {1, 1, "form PORT"}},
        {QStringLiteral("reset"), {1, 1, "reset PORT"}},
    };
    return shapes;
}

// A flag takes no value. Its last name is the long one, which the error messages quote.
QCommandLineOption flag(const QStringList& names) {
    return QCommandLineOption(names);
}

// No description is given, because help_text is written out by hand.
QCommandLineOption valued(const QString& name, const QString& value_name) {
    return QCommandLineOption(QStringList{name}, QString(), value_name);
}

// A whole decimal number that fits a frame counter.
bool parse_margin(const QString& text, unsigned& margin) {
    // 4294967295 has ten digits, so a longer text cannot fit in a frame counter.
    if (text.isEmpty() || text.size() > 10) {
        return false;
    }
    for (const QChar c : text) {
        // QChar::isDigit also accepts digits of other scripts, which all lie above '9'. The second
        // test keeps only ASCII 0 to 9. Leading zeros pass, so "0000000010" gives 10.
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // A ten-digit text can still be too large: "4294967296" passes the length test and is refused
    // here.
    if (!ok || value > 0xFFFFFFFFull) {
        return false;
    }
    margin = static_cast<unsigned>(value);
    return true;
}

}  // namespace

ParsedCommandLine parse_command_line(const QStringList& arguments) {
    ParsedCommandLine parsed;
    CliOptions& o = parsed.options;
    // The default is set before parsing, so a command line without --frame-counter-margin keeps
    // 10000.
    o.frame_counter_margin = kDefaultFrameCounterMargin;

    const QCommandLineOption help = flag({QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version = flag({QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption quiet = flag({QStringLiteral("q"), QStringLiteral("quiet")});
    const QCommandLineOption json = flag({QStringLiteral("json")});
    const QCommandLineOption force = flag({QStringLiteral("force")});
    const QCommandLineOption data_dir = valued(QStringLiteral("data-dir"), QStringLiteral("DIR"));
    const QCommandLineOption regions_file =
        valued(QStringLiteral("regions-file"), QStringLiteral("FILE"));
    const QCommandLineOption content_file =
        valued(QStringLiteral("content-file"), QStringLiteral("FILE"));
    const QCommandLineOption regions = valued(QStringLiteral("regions"), QStringLiteral("NAMES"));
    const QCommandLineOption all = flag({QStringLiteral("all")});
    const QCommandLineOption out = valued(QStringLiteral("out"), QStringLiteral("FILE"));
    const QCommandLineOption no_verify = flag({QStringLiteral("no-verify")});
    const QCommandLineOption margin =
        valued(QStringLiteral("frame-counter-margin"), QStringLiteral("N"));

    QCommandLineParser parser;
    parser.addOptions({help, version, quiet, json, force, data_dir, regions_file, content_file,
                       regions, all, out, no_verify, margin});
    // The program's name goes in front, as QCommandLineParser expects it.
    if (!parser.parse(QStringList{QStringLiteral("tessarel-cli")} + arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // Help and version return before any other check, so "--help bogus" still prints the help.
    // Unknown options have already failed in parse.
    o.help = parser.isSet(help);
    o.version = parser.isSet(version);
    if (o.help || o.version) {
        return parsed;
    }

    // An option given twice counts once, with the last value.
    const auto last = [&parser](const QCommandLineOption& option) {
        const QStringList values = parser.values(option);
        return values.isEmpty() ? QString() : values.last();
    };
    o.quiet = parser.isSet(quiet);
    o.json = parser.isSet(json);
    o.force = parser.isSet(force);
    o.data_dir = last(data_dir);
    o.regions_file = last(regions_file);
    o.content_file = last(content_file);
    o.out = last(out);
    // Verifying is on unless --no-verify is given.
    o.verify = !parser.isSet(no_verify);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        parsed.error = QStringLiteral("no command given");
        return parsed;
    }
    // QCommandLineParser gathers positionals from anywhere, so options can come before or after
    // the command.
    o.command = positional.first();
    o.arguments = positional.mid(1);
    const auto shape = command_shapes().constFind(o.command);
    if (shape == command_shapes().constEnd()) {
        parsed.error = QStringLiteral("unknown command '%1'").arg(o.command);
        return parsed;
    }
    // For example, "compare a b c" gives "usage: tessarel-cli [OPTIONS] compare PORT [FILE]".
    if (o.arguments.size() < shape->least || o.arguments.size() > shape->most) {
        parsed.error =
            QStringLiteral("usage: tessarel-cli [OPTIONS] %1").arg(QLatin1String(shape->usage));
        return parsed;
    }
    for (const QString& argument : o.arguments) {
        if (argument.isEmpty()) {
            parsed.error = QStringLiteral("an empty argument names no port or file");
            return parsed;
        }
    }

    // Options of one command or two are refused elsewhere: they would be
    // silently ignored.
    const bool reads = o.command == QLatin1String("read");
    const bool writes = o.command == QLatin1String("write") || o.command == QLatin1String("clone");
    // Each option is paired with whether the current command takes it. For example, --out with
    // write gives "--out does not apply to write".
    const QList<QPair<const QCommandLineOption*, bool>> narrow{
        {&regions, reads}, {&all, reads}, {&out, reads}, {&no_verify, writes}, {&margin, writes}};
    for (const auto& [option, applies] : narrow) {
        if (parser.isSet(*option) && !applies) {
            parsed.error = QStringLiteral("--%1 does not apply to %2")
                               .arg(option->names().constLast(), o.command);
            return parsed;
        }
    }
    // A path option can be given with an empty value, as in "--out=". An empty field already means
    // the default path, so such a value is refused rather than taken as the default.
    for (const QCommandLineOption* path : {&data_dir, &regions_file, &content_file, &out}) {
        if (parser.isSet(*path) && last(*path).isEmpty()) {
            parsed.error = QStringLiteral("--%1 needs a path").arg(path->names().constLast());
            return parsed;
        }
    }

    // --regions and --all are checked against each other here, after the check above has made sure
    // the command is read.
    if (parser.isSet(regions) && parser.isSet(all)) {
        parsed.error = QStringLiteral("--regions and --all exclude each other");
        return parsed;
    }
    // Unlike the other options, every --regions occurrence is used. Names are trimmed and
    // duplicates dropped in first-seen order, so "--regions a,b --regions ' b, c'" gives a, b, c,
    // while "a,,b" is refused.
    for (const QString& value : parser.values(regions)) {
        for (const QString& name : value.split(QLatin1Char(','))) {
            const QString trimmed = name.trimmed();
            if (trimmed.isEmpty()) {
                parsed.error = QStringLiteral("--regions holds an empty name");
                return parsed;
            }
            if (!o.regions.contains(trimmed)) {
                o.regions.append(trimmed);
            }
        }
    }
    // --frame-counter-margin is parsed from its last value, and on failure the error names the
    // accepted range.
    if (parser.isSet(margin) && !parse_margin(last(margin), o.frame_counter_margin)) {
        parsed.error =
            QStringLiteral("--frame-counter-margin takes a whole number from 0 to 4294967295");
        return parsed;
    }
    return parsed;
}

// The exit statuses listed at the end of the text match the values of ExitStatus.
QString help_text() {
    return QStringLiteral(
        "Usage: tessarel-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
        "\n"
        "Reads, writes and clones the NV state of network coordinators over USB serial,\n"
        "as the tessarel window does, from a terminal or a script.\n"
        "\n"
        "Commands:\n"
        "  ports                    list the coordinators that discovery finds\n"
        "  read PORT                read regions into the content file\n"
        "  write PORT FILE          write every row of the content file FILE\n"
        "  clone SOURCE TARGET      copy the marked regions (names ending in *) of the\n"
        "                           region file from SOURCE to TARGET\n"
        "  compare PORT [FILE]      compare a coordinator with a content file (the\n"
        "                           data folder's by default); writes nothing\n"
        "  form PORT                ask the coordinator to form a network\n"
        "  reset PORT               reset the coordinator and start it up again\n"
        "\n"
        "A PORT is a system location (/dev/ttyACM0, COM5, a pseudo-terminal) or the name\n"
        "that discovery lists (ttyACM0, sim-source). A port that does not answer a ping\n"
        "is refused unless --force is given.\n"
        "\n"
        "Options of read:\n"
        "  --regions NAME,...       read these regions of the region file\n"
        "  --all                    read every region of the region file (the default)\n"
        "  --out FILE               read into FILE instead of the content file; a FILE\n"
        "                           that does not exist is created, readable by its\n"
        "                           owner only\n"
        "\n"
        "Options of write and clone:\n"
        "  --no-verify              do not read back and compare what was written\n"
        "  --frame-counter-margin N raise network frame counters by N as they are\n"
        "                           written (default 10000; 0 writes them as read)\n"
        "\n"
        "Options of every command:\n"
        "  --data-dir DIR           the folder of the data files; by default the\n"
        "                           working folder when it holds config_nv_regions.txt,\n"
        "                           otherwise the per-user data folder, as for the window\n"
        "  --regions-file FILE      the region configuration file (default:\n"
        "                           config_nv_regions.txt in the data folder)\n"
        "  --content-file FILE      the content file (default: read_content.txt in the\n"
        "                           data folder)\n"
        "  --force                  go on with a port that does not answer a ping\n"
        "  --json                   end with a JSON summary on standard output; the log\n"
        "                           lines then go to standard error\n"
        "  -q, --quiet              print no log lines and no progress, only errors\n"
        "  -h, --help               print this help\n"
        "  -v, --version            print the version\n"
        "\n"
        "The log lines are those of the window's output panel. A read keeps the earlier\n"
        "content of the file in backups/ beside it. Ctrl-C stops between two requests:\n"
        "the port is closed, a read leaves the content file as it was, and a write names\n"
        "the regions it sent and did not send. A second Ctrl-C ends the program at once.\n"
        "\n"
        "Exit status:\n"
        "  0  done and, where written values are read back, verified\n"
        "  1  incomplete: a region was not read, written or verified, values differ\n"
        "     (compare), or the device reported a failure (form, reset)\n"
        "  2  usage error, or a data file failed its checks\n"
        "  3  port not found, not a coordinator, or lost\n"
        "  4  interrupted (Ctrl-C, SIGINT or SIGTERM)\n");
}
