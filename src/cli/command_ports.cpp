/*
 * Turns a PORT argument into a device path, tells whether two ports are one device, and opens
 * serial links for one command. Each link is wrapped so that it reports into a shared LinkEvents.
 * CommandPorts records whether any open failed and which paths were opened, so the exit status can
 * be judged afterwards. `access()` hands the operations a name-to-path mapping and an opener, both
 * bound to this object. `list_coordinators` runs discovery with candidate links opened through the
 * same CommandPorts.
 */
#include "cli/command_ports.h"

#include <QFileInfo>
#include <QRegularExpression>

PortLookup find_port(const QString& argument, Platform platform, const QString& announce_dir) {
    PortLookup found;
    found.port.name = argument;
    static const QRegularExpression com(QStringLiteral("^COM[0-9]+$"),
                                        QRegularExpression::CaseInsensitiveOption);
    // On Windows a COMn name such as com3 is taken as it is, without the existence check that
    // other locations get.
    if (platform == Platform::Windows && com.match(argument).hasMatch()) {
        found.port.path = argument;
        return found;
    }
    // A slash, or a backslash on Windows, makes the argument a location: "./ttyX" is opened as
    // given, while "ttyACM0" goes through device_path_for.
    const bool location = argument.contains(QLatin1Char('/')) ||
                          (platform == Platform::Windows && argument.contains(QLatin1Char('\\')));
    const QString path = location ? argument : device_path_for(platform, argument, announce_dir);
    if (path.isEmpty()) {
        found.error = argument.startsWith(kSimPrefix)
                          ? QStringLiteral("no simulated coordinator is announced as %1 in %2")
                                .arg(argument.mid(kSimPrefix.size()), announce_dir)
                          : QStringLiteral("no port is named %1").arg(argument);
        return found;
    }
    if (!QFileInfo::exists(path)) {
        found.error = location ? QStringLiteral("no port at %1").arg(path)
                               : QStringLiteral("no port is named %1 (no %2)").arg(argument, path);
        return found;
    }
    found.port.path = path;
    return found;
}

// canonicalFilePath is empty when a path does not exist, as with COM names. The paths are then
// compared as text, ignoring case, so "COM3" and "com3" count as one device.
bool same_device(const NamedPort& a, const NamedPort& b) {
    const QString first = QFileInfo(a.path).canonicalFilePath();
    const QString second = QFileInfo(b.path).canonicalFilePath();
    if (first.isEmpty() || second.isEmpty()) {
        return a.path.compare(b.path, Qt::CaseInsensitive) == 0;
    }
    return first == second;
}

CommandPorts::CommandPorts(Platform platform)
    : platform_(platform), events_(std::make_shared<LinkEvents>()) {}

// A failed open marks open_failed_ and rethrows. Only successful opens are recorded in opened_.
// The returned link shares events_, so stops, losses and sent values land in the one LinkEvents.
std::unique_ptr<SerialLink> CommandPorts::open(const QString& path, const PortSettings& settings) {
    std::unique_ptr<SerialLink> link;
    try {
        link = open_serial_link(path, settings);
    } catch (const PortError&) {
        open_failed_ = true;
        throw;
    }
    opened_.append(path);
    return std::make_unique<StoppableLink>(std::move(link), events_);
}

// Clears every trace of earlier opens, so that pings are not counted against the later run.
void CommandPorts::forget_links() {
    *events_ = LinkEvents();
    open_failed_ = false;
    opened_.clear();
}

PortAccess CommandPorts::access() {
    PortAccess access;
    access.platform = platform_;
    // A name never passed to add() maps to itself. The lambdas capture `this`, so the access must
    // not outlive this CommandPorts.
    access.device_path = [this](const QString& name) { return paths_.value(name, name); };
    access.open_port = [this](const QString& path, const PortSettings& settings) {
        return open(path, settings);
    };
    return access;
}

namespace {

// The reason a port failed, without the device path that the link puts in
// front of it.
QString failure_reason(const QString& path, const PortError& error) {
    // Example: for the path "/dev/ttyACM0" and the message "/dev/ttyACM0: busy", this returns
    // "busy". A message without that prefix is returned whole.
    const QString reason = QString::fromStdString(error.what());
    const QString front = path + QStringLiteral(": ");
    return reason.startsWith(front) ? reason.mid(front.size()) : reason;
}

}  // namespace

// The open goes through open(), so a ping also sets open_failed_ and opened_. The link closes when
// `link` leaves the try block. A reply of anything other than 1 counts as Silent.
PingAnswer CommandPorts::ping(const NamedPort& port, QString* reason) {
    try {
        std::unique_ptr<SerialLink> link = open(port.path, discovery_settings(platform_));
        return sys_ping(*link) == 1 ? PingAnswer::Answered : PingAnswer::Silent;
    } catch (const StopRequested&) {
        return PingAnswer::Stopped;
    } catch (const PortError& e) {
        if (reason != nullptr) {
            *reason = failure_reason(port.path, e);
        }
        return PingAnswer::NotOpened;
    }
}

QList<ListedPort> list_coordinators(CommandPorts& ports) {
    DiscoveryEnv env = system_discovery_env();
    env.open_port = [&ports](const QString& path, const PortSettings& settings) {
        return ports.open(path, settings);
    };
    QList<ListedPort> listed;
    const QStringList names = serial_ports(env);
    if (names.isEmpty()) {
        return listed;
    }
    const QVector<PortInfo> infos = env.list_ports();
    for (const QString& name : names) {
        ListedPort p;
        p.name = name;
        p.location = device_path_for(env.platform, name, env.announce_dir);
        // On Linux a simulator name gets the fixed maker string. Otherwise the maker comes from
        // the first listed port whose device equals the location.
        if (name.startsWith(kSimPrefix) && env.platform == Platform::Linux) {
            p.maker = QStringLiteral("tessarel-sim");
        }
        for (const PortInfo& info : infos) {
            if (p.maker.isEmpty() && info.device == p.location) {
                p.maker = info.manufacturer;
            }
        }
        listed.append(p);
    }
    return listed;
}
