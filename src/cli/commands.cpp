/*
 * Runs the command-line commands: ports, read, write, clone, compare, form and reset. run_command
 * first makes typed paths absolute, records the port arguments in the JSON summary and dispatches
 * on the command name. Every command except ports chooses the workspace, which also changes the
 * current folder. It checks the files, then looks up and pings the named ports through a
 * CommandPorts. Only after that does it run the operation with that CommandPorts' access. The exit
 * status is derived from the operation's result, the log lines a RegionTally saw, and the
 * LinkEvents of the ports.
 */
#include "cli/commands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <algorithm>

#include "cli/command_ports.h"
#include "cli/console.h"
#include "cli/region_tally.h"
#include "cli/sent_writes.h"
#include "device/network_commands.h"
#include "files/file_checks.h"
#include "files/region_file.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "operations/compare_with_device.h"
#include "operations/device_tools.h"
#include "operations/reading_flows.h"
#include "operations/run.h"

#ifndef TESSAREL_BUILD_DIR
#error "TESSAREL_BUILD_DIR must name the build folder"
#endif
#ifndef TESSAREL_SOURCE_RESOURCES
#error "TESSAREL_SOURCE_RESOURCES must name the source tree's resources folder"
#endif

namespace {

// The first entry of listed_regions; read_command selects it alone when no --regions are given.
const QString kAllRegions = QStringLiteral("All Regions");

QDateTime now() {
    return QDateTime::currentDateTime();
}

// An empty path stays empty, so an option that was not given is still told apart from one that
// was.
QString absolute(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Paths typed on the command line count from the folder the program was
// started in, before the data folder becomes the current one.
CliOptions with_absolute_paths(CliOptions o) {
    o.data_dir = absolute(o.data_dir);
    o.regions_file = absolute(o.regions_file);
    o.content_file = absolute(o.content_file);
    o.out = absolute(o.out);
    const bool file_argument =
        o.command == QLatin1String("write") || o.command == QLatin1String("compare");
    for (int i = 0; i < o.arguments.size(); ++i) {
        const bool file = file_argument && i == 1;
        // A port named by a relative location; names such as ttyACM0 stay.
        const bool port_path = !file && o.arguments.at(i).contains(QLatin1Char('/')) &&
                               QDir::isRelativePath(o.arguments.at(i));
        if (file || port_path) {
            o.arguments[i] = absolute(o.arguments.at(i));
        }
    }
    return o;
}

QJsonArray json_list(const QStringList& names) {
    return QJsonArray::fromStringList(names);
}

QString names_or_none(const QStringList& names) {
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

// Keeps the order of `a`; a name repeated in `a` is kept each time.
QStringList both(const QStringList& a, const QStringList& b) {
    QStringList common;
    for (const QString& name : a) {
        if (b.contains(name)) {
            common.append(name);
        }
    }
    return common;
}

// The data folder, chosen as the window chooses it unless --data-dir names
// one, becomes the current folder; the workspace is the window's, with the
// files named on the command line in place of its own.
bool choose_workspace(const CliOptions& o, Console& console, Workspace& workspace) {
    QString folder;
    if (!o.data_dir.isEmpty()) {
        if (!QFileInfo(o.data_dir).isDir()) {
            console.error(QStringLiteral("no data folder at %1").arg(o.data_dir));
            return false;
        }
        folder = o.data_dir;
    } else {
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString user_content = QDir(user).filePath(QStringLiteral("read_content.txt"));
        // Recorded before choose_data_folder, so that a content file present afterwards but not
        // before is known to have been made by that call.
        const bool had_content =
            QFileInfo::exists(user_content) || QFileInfo(user_content).isSymLink();
        folder =
            choose_data_folder(QDir::currentPath(), user,
                               default_data_folders(QCoreApplication::applicationDirPath(),
                                                    QStringLiteral(TESSAREL_BUILD_DIR),
                                                    QStringLiteral(TESSAREL_SOURCE_RESOURCES)));
        // A content file holds network keys once read into: a copy made
        // here is its owner's alone.
        if (!had_content && QFileInfo(user_content).isFile() &&
            QDir(folder) == QDir(QFileInfo(user_content).absolutePath())) {
            QFile::setPermissions(user_content, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // Relative paths from here on count from the data folder. Command-line paths are already
    // absolute and are not affected.
    if (!QDir::setCurrent(folder)) {
        console.error(QStringLiteral("cannot work in %1").arg(folder));
        return false;
    }
    workspace = default_workspace();
    if (!o.regions_file.isEmpty()) {
        workspace.id_file = o.regions_file;
    }
    if (!o.content_file.isEmpty()) {
        workspace.content_file = o.content_file;
    }
    return true;
}

// The workspace of the options and its region file's lines after the check
// the window runs on it; false, with the reason printed, when there is no
// workspace or its region file is missing or fails the check.
bool workspace_regions(const CliOptions& o, Console& console, PrintingLog& log,
                       Workspace& workspace, QStringList& lines) {
    if (!choose_workspace(o, console, workspace)) {
        return false;
    }
    const QString& id_file = workspace.id_file;
    MultiPageKeywords& keywords = workspace.multi_page_keywords;
    // A true result is treated as the file being absent.
    if (file_in_path(id_file)) {
        console.error(QStringLiteral("no region configuration file at %1").arg(id_file));
        return false;
    }
    if (!checked_region_lines(log, id_file, keywords, lines)) {
        console.error(QStringLiteral("%1 failed its checks").arg(id_file));
        return false;
    }
    return true;
}

// The region list as the window fills it when a mode is chosen: "All
// Regions" first, then every region of the region file, the names that end
// in the clone mark without it. Empty when the file lists no region.
QStringList listed_regions(const QStringList& lines) {
    QStringList names;
    for (const RegionRow& row : region_rows(lines)) {
        names.append(row.name);
    }
    // A file with rows but a max width of zero also yields an empty list. Callers therefore see
    // fewer than two entries whenever there is nothing to read.
    if (names.isEmpty() || max_width_file(lines) == 0) {
        return {};
    }
    return QStringList{kAllRegions} + names;
}

// The regions a clone copies: those the region file marks, once each.
QStringList marked_regions(const QStringList& lines) {
    QStringList marked;
    for (const RegionRow& row : region_rows(lines)) {
        // The first marked row of a name decides its place in the list.
        if (row.marked && !marked.contains(row.name)) {
            marked.append(row.name);
        }
    }
    return marked;
}

// The regions whose rows a content file holds, once each.
QStringList content_regions(const QString& content_file) {
    QStringList lines;
    QStringList regions;
    read_text_lines(content_file, lines);
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        const QString bare = strip_clone_mark(fields.at(0));
        // Skips lines whose first field is empty, the header line, and a first field that is only
        // the clone mark. Regions are kept in order of first appearance.
        if (!fields.at(0).isEmpty() && fields.at(0) != kHeaderName && !bare.isEmpty() &&
            !regions.contains(bare)) {
            regions.append(bare);
        }
    }
    return regions;
}

// Finds the ports the arguments name and checks that each answers as a
// coordinator; they are then added to `ports`. Returns the exit status when
// the command cannot go on, -1 when it can.
int prepare_ports(const CliOptions& o, const QStringList& arguments, CommandPorts& ports,
                  Console& console, QList<NamedPort>& found) {
    const Platform platform = host_platform();
    const QString announce_dir = default_announce_dir();
    for (const QString& argument : arguments) {
        const PortLookup lookup = find_port(argument, platform, announce_dir);
        if (!lookup.error.isEmpty()) {
            console.error(lookup.error);
            return kExitPort;
        }
        found.append(lookup.port);
    }
    // Only clone passes two arguments; the same device named twice would be read and written at
    // once.
    if (found.size() == 2 && same_device(found.at(0), found.at(1))) {
        console.error(QStringLiteral("%1 and %2 are the same port; choose different ports")
                          .arg(found.at(0).name, found.at(1).name));
        return kExitRejected;
    }
    for (const NamedPort& port : found) {
        QString reason;
        switch (ports.ping(port, &reason)) {
            case PingAnswer::Answered:
                break;
            case PingAnswer::Stopped:
                return kExitInterrupted;
            case PingAnswer::NotOpened:
                // Example: the name "sim-a" leading to "/tmp/a" prints "cannot open sim-a
                // (/tmp/a): reason". A port typed as a path prints only once.
                console.error(QStringLiteral("cannot open %1: %2")
                                  .arg(port.name == port.path
                                           ? port.name
                                           : QStringLiteral("%1 (%2)").arg(port.name, port.path),
                                       reason));
                return kExitPort;
            case PingAnswer::Silent:
                if (!o.force) {
                    console.error(QStringLiteral("%1 does not answer as a coordinator (no reply "
                                                 "to a ping); --force uses it all the same")
                                      .arg(port.name));
                    return kExitPort;
                }
                console.error(
                    QStringLiteral("%1 does not answer a ping; going on (--force)").arg(port.name));
                break;
        }
        ports.add(port);
    }
    // The pings set open_failed_ and opened_. Without this reset, run_status would count the ping
    // links as the run's own.
    ports.forget_links();
    return -1;
}

// The exit status of a run from what it returned and what became of its
// ports. A run whose checks failed opened no port.
int run_status(const RunOutcome& out, const CommandPorts& ports) {
    // A stop outranks everything else, so an interrupted run never reads as a port error.
    if (ports.events().stopped) {
        return kExitInterrupted;
    }
    if (ports.open_failed() || ports.events().lost || out.port_lost) {
        return kExitPort;
    }
    // An error with no port opened means the run's own checks refused it. An error after a port
    // was opened is counted as incomplete instead.
    if (out.error && !ports.any_opened()) {
        return kExitRejected;
    }
    return out.error || out.failures > 0 ? kExitIncomplete : kExitDone;
}

// The exit status of a device tool or a comparison, which return no outcome
// of their own.
int port_status(const CommandPorts& ports) {
    if (ports.events().stopped) {
        return kExitInterrupted;
    }
    if (ports.open_failed() || ports.events().lost) {
        return kExitPort;
    }
    return -1;
}

RunOutcome run(const RunRequest& request, PrintingLog& log, Console& console,
               MultiPageKeywords& keywords, CommandPorts& ports) {
    ConsoleProgress progress(console);
    // `now` is passed as the run's clock. end_progress is called only after the run returns.
    const RunOutcome out = run_start_process(request, log, progress, keywords, ports.access(), now);
    console.end_progress();
    return out;
}

void add_counts(QJsonObject& summary, const QStringList& planned, const QStringList& not_copied,
                int failures) {
    // copied is derived, not counted: 5 planned with 2 not copied gives copied=3.
    summary[QStringLiteral("counts")] = QJsonObject{
        {QStringLiteral("planned"), planned.size()},
        {QStringLiteral("copied"), planned.size() - not_copied.size()},
        {QStringLiteral("not_copied"), not_copied.size()},
        {QStringLiteral("failures"), failures},
    };
    summary[QStringLiteral("not_copied")] = json_list(not_copied);
}

// After a write that was stopped: what went to the device and what did not.
// No region has its success line then: those wait until the values are read
// back; the requests the link passed on tell what was sent.
void report_stopped_write(Console& console, const QString& target, const QStringList& planned,
                          const QMap<QString, QSet<QString>>& keys, const CommandPorts& ports,
                          QJsonObject& summary) {
    const SentRegions sent = sent_regions(planned, keys, ports.events().sent_values);
    console.log_line(QStringLiteral("Stopped on request. Sent to %1 before the stop: %2.")
                         .arg(target, names_or_none(sent.sent)));
    if (!sent.partly.isEmpty()) {
        console.log_line(QStringLiteral("Partly sent: %1.").arg(names_or_none(sent.partly)));
    }
    console.log_line(QStringLiteral("Not sent: %1.").arg(names_or_none(sent.unsent)));
    summary[QStringLiteral("sent")] = json_list(sent.sent);
    summary[QStringLiteral("partly_sent")] = json_list(sent.partly);
    summary[QStringLiteral("not_sent")] = json_list(sent.unsent);
}

int ports_command(const CliOptions& o, Console& console, QJsonObject& summary) {
    CommandPorts ports;
    QList<ListedPort> found;
    try {
        // Discovery opens candidate links through `ports`, so a stop request can end the listing;
        // that is checked right after.
        found = list_coordinators(ports);
    } catch (const UnsupportedPlatform& e) {
        console.error(QString::fromLatin1(e.what()));
        return kExitPort;
    }
    if (ports.events().stopped) {
        return kExitInterrupted;
    }
    QJsonArray list;
    int name_width = 0;
    int location_width = 0;
    for (const ListedPort& p : found) {
        list.append(QJsonObject{{QStringLiteral("name"), p.name},
                                {QStringLiteral("location"), p.location},
                                {QStringLiteral("maker"), p.maker}});
        name_width = std::max(name_width, static_cast<int>(p.name.size()));
        location_width = std::max(location_width, static_cast<int>(p.location.size()));
    }
    summary[QStringLiteral("ports")] = list;
    // The JSON summary already holds the list, so the text table is skipped.
    if (o.json) {
        return kExitDone;
    }
    if (found.isEmpty()) {
        console.note(QStringLiteral("No coordinator found."));
    }
    for (const ListedPort& p : found) {
        // Columns are padded two past the widest entry. trimmed() removes the padding left when
        // the maker is empty.
        const QString row = p.name.leftJustified(name_width + 2) +
                            p.location.leftJustified(location_width + 2) + p.maker;
        std::fputs(qPrintable(row.trimmed() + QLatin1Char('\n')), stdout);
    }
    std::fflush(stdout);
    return kExitDone;
}

int read_command(const CliOptions& o, Console& console, QJsonObject& summary) {
    Workspace workspace;
    PrintingLog log(console);
    QStringList lines;
    if (!workspace_regions(o, console, log, workspace, lines)) {
        return kExitRejected;
    }
    MultiPageKeywords& keywords = workspace.multi_page_keywords;
    const QStringList listed = listed_regions(lines);
    // Fewer than two entries means "All Regions" at most, with no region behind it.
    if (listed.size() < 2) {
        console.error(QStringLiteral("%1 lists no region").arg(workspace.id_file));
        return kExitRejected;
    }
    // The selection in the order of the list, as the window passes it.
    QStringList selected;
    if (o.regions.isEmpty()) {
        selected.append(kAllRegions);
    } else {
        QStringList unknown;
        for (const QString& name : o.regions) {
            // listed.mid(1) drops "All Regions", so that label cannot be named as a region.
            if (!listed.mid(1).contains(name)) {
                unknown.append(name);
            }
        }
        if (!unknown.isEmpty()) {
            console.error(
                QStringLiteral("not in %1: %2")
                    .arg(file_name_of(workspace.id_file), unknown.join(QStringLiteral(", "))));
            return kExitRejected;
        }
        // The selection follows the file's order, not the order typed, and a region typed twice is
        // taken once.
        for (const QString& name : listed.mid(1)) {
            if (o.regions.contains(name)) {
                selected.append(name);
            }
        }
    }

    const QString content_file = o.out.isEmpty() ? workspace.content_file : o.out;
    summary[QStringLiteral("content_file")] = content_file;
    // A read replaces a file that is there; a new one is made first, for its
    // owner only: it will hold network keys.
    bool created = false;
    // A file is created only for --out, and only when nothing, not even a dangling link, has the
    // name. Without --out, the workspace's content file must already exist.
    if (!o.out.isEmpty() && !QFileInfo::exists(content_file) &&
        !QFileInfo(content_file).isSymLink()) {
        // Made and given its permissions in one step, failing when a file
        // (or a link) took the name meanwhile. On Windows the permissions
        // become the file's access rules: its owner's alone.
        QFile made(content_file);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            console.error(QStringLiteral("cannot create %1").arg(content_file));
            return kExitRejected;
        }
        made.close();
        created = true;
    }
    if (!QFileInfo(content_file).isFile()) {
        console.error(QStringLiteral("no content file at %1 (--out FILE reads into a new file)")
                          .arg(content_file));
        return kExitRejected;
    }
    // A file made here that the read did not fill goes again.
    const auto drop_unfilled = [&] {
        if (created && QFileInfo(content_file).size() == 0) {
            QFile::remove(content_file);
        }
    };

    CommandPorts ports;
    QList<NamedPort> found;
    const int refused = prepare_ports(o, o.arguments, ports, console, found);
    if (refused >= 0) {
        drop_unfilled();
        return refused;
    }
    RunRequest request;
    request.mode = Mode::Read;
    // The request names the port, not the path. The access maps that name to the device path added
    // by prepare_ports.
    request.read_port = found.at(0).name;
    request.read_port_selected = true;
    request.selected_regions = selected;
    request.listed_regions = listed;
    request.id_file = workspace.id_file;
    request.content_file = content_file;

    RegionTally tally;
    // Each log line is noted, and the tally later tells which regions were read whole.
    log.on_line = [&tally](const QString& line) { tally.note(line); };
    const RunOutcome out = run(request, log, console, keywords, ports);
    const int status = run_status(out, ports);
    if (status == kExitInterrupted) {
        console.log_line(QStringLiteral("Stopped on request: %1 keeps its earlier content.")
                             .arg(file_name_of(content_file)));
    }
    drop_unfilled();

    // Counts are made against what the selection expands to, not the selection itself.
    const QStringList planned = regions_to_read(selected, listed);
    add_counts(summary, planned, regions_not_done(planned, tally.read_whole()), out.failures);
    return status;
}

int write_command(const CliOptions& o, Console& console, QJsonObject& summary) {
    Workspace workspace;
    if (!choose_workspace(o, console, workspace)) {
        return kExitRejected;
    }
    MultiPageKeywords& keywords = workspace.multi_page_keywords;
    // The first argument is the port and the second is the file, already made absolute.
    const QString content_file = o.arguments.at(1);
    summary[QStringLiteral("content_file")] = content_file;
    PrintingLog log(console);
    // The checks the write runs on the file, before any port is opened.
    if (file_in_path(content_file)) {
        console.error(QStringLiteral("no content file at %1").arg(content_file));
        return kExitRejected;
    }
    // Both checks always run, so both sets of messages are printed. prelim_file_check's result
    // marks an empty file, and a true result from the format check means failure.
    const bool empty = prelim_file_check(log, content_file);
    if (write_file_format_check(log, content_file, keywords) || empty) {
        console.error(QStringLiteral("%1 failed its checks").arg(content_file));
        return kExitRejected;
    }
    const QStringList planned = content_regions(content_file);
    if (planned.isEmpty()) {
        console.error(QStringLiteral("%1 holds no row to write").arg(content_file));
        return kExitRejected;
    }

    CommandPorts ports;
    QList<NamedPort> found;
    const int refused = prepare_ports(o, {o.arguments.at(0)}, ports, console, found);
    if (refused >= 0) {
        return refused;
    }
    RunRequest request;
    request.mode = Mode::Write;
    request.write_port = found.at(0).name;
    request.write_port_selected = true;
    request.write_from_file = true;
    request.verify_after_writing = o.verify;
    request.frame_counter_margin = o.frame_counter_margin;
    request.id_file = workspace.id_file;
    request.content_file = content_file;

    RegionTally tally;
    log.on_line = [&tally](const QString& line) { tally.note(line); };
    const RunOutcome out = run(request, log, console, keywords, ports);
    const int status = run_status(out, ports);
    // A region counts as not written when it was not written or when its values differ.
    const QStringList not_written = regions_not_done(planned, tally.written(), tally.differing());
    if (status == kExitInterrupted) {
        report_stopped_write(console, found.at(0).name, planned,
                             content_value_keys(content_file, false), ports, summary);
    }
    // True only when --verify was asked for and the whole write ended done.
    summary[QStringLiteral("verified")] = o.verify && status == kExitDone;
    add_counts(summary, planned, not_written, out.failures);
    return status;
}

int clone_command(const CliOptions& o, Console& console, QJsonObject& summary) {
    Workspace workspace;
    PrintingLog log(console);
    QStringList lines;
    if (!workspace_regions(o, console, log, workspace, lines)) {
        return kExitRejected;
    }
    MultiPageKeywords& keywords = workspace.multi_page_keywords;
    const QStringList planned = marked_regions(lines);
    if (planned.isEmpty()) {
        console.error(QStringLiteral("%1 marks no region for cloning (a name ending in *)")
                          .arg(workspace.id_file));
        return kExitRejected;
    }
    summary[QStringLiteral("content_file")] = workspace.content_file;
    // Clone goes through the workspace's content file, so that file must already exist.
    if (!QFileInfo(workspace.content_file).isFile()) {
        console.error(QStringLiteral("no content file at %1").arg(workspace.content_file));
        return kExitRejected;
    }

    CommandPorts ports;
    QList<NamedPort> found;
    const int refused = prepare_ports(o, o.arguments, ports, console, found);
    if (refused >= 0) {
        return refused;
    }
    const NamedPort& source = found.at(0);
    const NamedPort& target = found.at(1);
    RunRequest request;
    request.mode = Mode::Clone;
    request.read_port = source.name;
    request.read_port_selected = true;
    request.write_port = target.name;
    request.write_port_selected = true;
    request.verify_after_writing = o.verify;
    request.frame_counter_margin = o.frame_counter_margin;
    request.id_file = workspace.id_file;
    request.content_file = workspace.content_file;

    RegionTally tally;
    log.on_line = [&tally](const QString& line) { tally.note(line); };
    const RunOutcome out = run(request, log, console, keywords, ports);
    const int status = run_status(out, ports);
    // A region counts as copied only when it was both read whole from the source and written to
    // the target.
    const QStringList copied = both(tally.read_whole(), tally.written());
    const QStringList not_copied = regions_not_done(planned, copied, tally.differing());
    if (status == kExitInterrupted) {
        // opened_ was cleared after the pings, so this tells whether the run itself opened the
        // target before the stop.
        if (ports.was_opened(target.path)) {
            report_stopped_write(console, target.name, planned,
                                 content_value_keys(workspace.content_file, true), ports, summary);
        } else {
            console.log_line(
                QStringLiteral("Stopped on request. Nothing was written to %1.").arg(target.name));
            summary[QStringLiteral("sent")] = QJsonArray();
            summary[QStringLiteral("partly_sent")] = QJsonArray();
            // With the target never opened, every planned region is reported as not sent.
            summary[QStringLiteral("not_sent")] = json_list(planned);
        }
    }
    summary[QStringLiteral("verified")] = o.verify && status == kExitDone;
    add_counts(summary, planned, not_copied, out.failures);
    return status;
}

int compare_command(const CliOptions& o, Console& console, QJsonObject& summary) {
    Workspace workspace;
    if (!choose_workspace(o, console, workspace)) {
        return kExitRejected;
    }
    // The second argument is optional; without it the workspace's content file is compared.
    const QString content_file =
        o.arguments.size() == 2 ? o.arguments.at(1) : workspace.content_file;
    summary[QStringLiteral("content_file")] = content_file;
    if (file_in_path(content_file)) {
        console.error(QStringLiteral("no content file at %1").arg(content_file));
        return kExitRejected;
    }
    CommandPorts ports;
    QList<NamedPort> found;
    const int refused = prepare_ports(o, {o.arguments.at(0)}, ports, console, found);
    if (refused >= 0) {
        return refused;
    }
    PrintingLog log(console);
    const Comparison c = compare_with_device(log, ports.access(), found.at(0).name, content_file,
                                             workspace.multi_page_keywords);
    QJsonArray differences;
    for (const ComparedValue& v : c.differences) {
        differences.append(QJsonObject{{QStringLiteral("region"), v.region},
                                       {QStringLiteral("entry"), v.entry},
                                       {QStringLiteral("on_device"), v.on_device},
                                       {QStringLiteral("in_file"), v.in_file}});
    }
    // Counts and differences are recorded before the status checks, so the summary holds them even
    // when a port failed.
    summary[QStringLiteral("counts")] = QJsonObject{{QStringLiteral("equal"), c.equal},
                                                    {QStringLiteral("different"), c.different},
                                                    {QStringLiteral("absent"), c.absent}};
    summary[QStringLiteral("differences")] = differences;
    const int failed = port_status(ports);
    if (failed >= 0) {
        return failed;
    }
    // A comparison that did not finish, without any port trouble, is reported as rejected.
    if (!c.done) {
        return kExitRejected;
    }
    // Example: equal=10, different=1, absent=0 gives kExitIncomplete.
    return c.different + c.absent > 0 ? kExitIncomplete : kExitDone;
}

// Form Network and Reset of the Tools menu.
int device_tool_command(const CliOptions& o, Console& console, const QString& success_line) {
    CommandPorts ports;
    QList<NamedPort> found;
    const int refused = prepare_ports(o, o.arguments, ports, console, found);
    if (refused >= 0) {
        return refused;
    }
    PrintingLog log(console);
    RegionTally tally;
    log.on_line = [&tally](const QString& line) { tally.note(line); };
    if (success_line == kFormedNetwork) {
        forming_network(log, ports.access(), found.at(0).name);
    } else {
        reset_device(log, ports.access(), found.at(0).name);
    }
    const int failed = port_status(ports);
    if (failed >= 0) {
        return failed;
    }
    return tally.saw(success_line) ? kExitDone : kExitIncomplete;
}

}  // namespace

QString outcome_name(int status) {
    switch (status) {
        case kExitDone:
            return QStringLiteral("done");
        case kExitIncomplete:
            return QStringLiteral("incomplete");
        case kExitRejected:
            return QStringLiteral("rejected");
        case kExitPort:
            return QStringLiteral("port-error");
        case kExitInterrupted:
            return QStringLiteral("interrupted");
    }
    // Any status not listed above, such as -1, is named "unknown".
    return QStringLiteral("unknown");
}

int run_command(const CliOptions& options, Console& console, QJsonObject& summary) {
    // Runs before any command, so every later path is absolute.
    const CliOptions o = with_absolute_paths(options);
    if (o.command == QLatin1String("clone")) {
        // Clone is assumed to have two arguments; both are recorded before the command runs, so
        // the summary names them even when it is rejected.
        summary[QStringLiteral("source")] = o.arguments.at(0);
        summary[QStringLiteral("target")] = o.arguments.at(1);
    } else if (!o.arguments.isEmpty()) {
        summary[QStringLiteral("port")] = o.arguments.at(0);
    }
    if (o.command == QLatin1String("ports")) {
        return ports_command(o, console, summary);
    }
    if (o.command == QLatin1String("read")) {
        return read_command(o, console, summary);
    }
    if (o.command == QLatin1String("write")) {
        return write_command(o, console, summary);
    }
    if (o.command == QLatin1String("clone")) {
        return clone_command(o, console, summary);
    }
    if (o.command == QLatin1String("compare")) {
        return compare_command(o, console, summary);
    }
    if (o.command == QLatin1String("form")) {
        return device_tool_command(o, console, kFormedNetwork);
    }
    if (o.command == QLatin1String("reset")) {
        return device_tool_command(o, console, kResetDevice);
    }
    // An unknown command is rejected after any port argument has already been recorded in the
    // summary.
    console.error(QStringLiteral("unknown command '%1'").arg(o.command));
    return kExitRejected;
}
