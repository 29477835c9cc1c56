/*
 * Finds coordinators on serial ports and maps their display names back to paths. Each platform's
 * discoverer filters what env.list_ports gives, then keeps the ports that answer a ping opened
 * through env.open_port with discovery_settings. serial_ports picks the discoverer by
 * env.platform, and device_path_for undoes each platform's naming when an operation later opens a
 * port. Listing and opening both come through DiscoveryEnv, so system_discovery_env wires in this
 * machine's functions and a test can pass scripted ones.
 */
#include "device/port_discovery.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include "device/discovery_rules.h"
#include "device/exchange.h"
#include "device/frames.h"
#include "device/system_ports.h"

// The part of discovery shared by every platform: the maker rule, the
// interface rule and the ping, applied to a listing of ports. The listing
// itself, and on Linux the simulated coordinators' links, come from the part
// for the build's platform (system_ports.h).

namespace {

// The discovery rules take std::string, so every Qt text is converted before a rule sees it.
std::string text(const QString& s) {
    return s.toStdString();
}

// Opens, pings and closes one candidate. A port that cannot be opened or
// fails underneath the ping counts as not answering.
bool answers_ping(const DiscoveryEnv& env, const QString& path) {
    try {
        std::unique_ptr<SerialLink> port = env.open_port(path, discovery_settings(env.platform));
        // A null link from open_port counts as not answering, just like a thrown PortError; other
        // exceptions still reach the caller.
        return port && sys_ping(*port) == 1;
    } catch (const PortError&) {
        return false;
    }
}

// Windows: the COM name is the display name as it stands, which is why device_path_for returns it
// unchanged on this platform.
QStringList discover_windows(const DiscoveryEnv& env) {
    QStringList found;
    for (const PortInfo& p : env.list_ports()) {
        if (!is_full_maker_name(text(p.manufacturer)) ||
            !names_first_interface(text(p.hardware_id))) {
            continue;
        }
        if (answers_ping(env, p.device)) {
            found.append(p.device);
        }
    }
    return found;
}

QStringList discover_macos(const DiscoveryEnv& env) {
    // The platform lists each device twice, as its call-out node and as its
    // tty node; discovery works on the call-out nodes alone.
    QStringList paths;
    for (const PortInfo& p : env.list_ports()) {
        if (is_maker_name(text(p.manufacturer)) && is_call_out_node(text(p.device)) &&
            !paths.contains(p.device)) {
            paths.append(p.device);
        }
    }
    QStringList found;
    for (const QString& path : paths) {
        // The display name comes from modem_display_name; device_path_for turns it back into a
        // path through modem_tty_path.
        if (answers_ping(env, path) && is_coordinator_modem(text(path))) {
            found.append(QString::fromStdString(modem_display_name(text(path))));
        }
    }
    return found;
}

// Keeps, of each USB device, only its lowest-numbered serial interface.
QVector<PortInfo> first_interfaces(const QVector<PortInfo>& ports) {
    std::vector<UsbPlace> places;
    for (const PortInfo& p : ports) {
        places.push_back(UsbPlace{text(p.usb_device), p.interface_number});
    }
    // kept is read by position, one flag per place, so it lines up with ports only because places
    // was built in the same order.
    const std::vector<bool> kept = lowest_interfaces(places);
    QVector<PortInfo> out;
    for (int i = 0; i < ports.size(); ++i) {
        if (kept[static_cast<std::size_t>(i)]) {
            out.append(ports[i]);
        }
    }
    return out;
}

QStringList discover_linux(const DiscoveryEnv& env) {
    QVector<PortInfo> makers;
    for (const PortInfo& p : env.list_ports()) {
        if (is_maker_name(text(p.manufacturer))) {
            makers.append(p);
        }
    }
    QStringList found;
    for (const PortInfo& p : first_interfaces(makers)) {
        if (answers_ping(env, p.device)) {
            // Only the file name is shown, so "/dev/ttyACM0" becomes "ttyACM0"; device_path_for
            // adds "/dev/" back.
            found.append(QFileInfo(p.device).fileName());
        }
    }
    for (const QString& name : announced_names(env.announce_dir)) {
        // A link is pinged only when trusted_announced_target resolves it. Its display name is
        // kSimPrefix plus the link name, e.g. "sim-node1", and device_path_for resolves that name
        // again rather than keeping the target.
        const QString target = trusted_announced_target(env.announce_dir, name);
        if (!target.isEmpty() && answers_ping(env, target)) {
            found.append(kSimPrefix + name);
        }
    }
    return found;
}

}  // namespace

// Only device, manufacturer and product are filled: hardware_id and usb_device stay empty and
// interface_number stays -1.
PortInfo port_info_of(const QSerialPortInfo& info) {
    PortInfo p;
    p.device = info.systemLocation();
    p.manufacturer = info.manufacturer();
    p.product = info.description();
    return p;
}

PortInfo port_info_from_setup(const SetupPortRecord& record) {
    PortInfo p;
    p.device = QString::fromStdWString(setup_port_name(record.port_name, record.friendly_name));
    p.manufacturer = QString::fromStdWString(record.manufacturer);
    p.hardware_id = QString::fromStdWString(setup_hardware_id_text(record.hardware_id));
    p.interface_number = setup_interface_number(record.hardware_id);
    return p;
}

PortSettings discovery_settings(Platform platform) {
    PortSettings s;
    // macOS waits 50 ms per read and the other platforms wait 1000 ms; hardware flow control is
    // off during discovery.
    s.read_timeout_ms = platform == Platform::MacOS ? 50 : 1000;
    s.rts_cts = false;
    return s;
}

int sys_ping(SerialLink& port) {
    const Exchange got = send_and_read(port, ping_request());
    // An empty reply or a failed frame check gives 0; there is no other result than 0 and 1.
    return (!got.reply.isEmpty() && reply_fcs_ok(got.reply)) ? 1 : 0;
}

QStringList serial_ports(const DiscoveryEnv& env) {
    switch (env.platform) {
        case Platform::Windows:
            return discover_windows(env);
        case Platform::MacOS:
            return discover_macos(env);
        case Platform::Linux:
            return discover_linux(env);
        case Platform::Other:
            break;
    }
    // Platform::Other, or any value outside the switch, ends here.
    throw UnsupportedPlatform();
}

QStringList serial_ports() {
    return serial_ports(system_discovery_env());
}

DiscoveryEnv system_discovery_env() {
    DiscoveryEnv env;
    env.platform = host_platform();
    env.list_ports = list_system_ports;
    env.open_port = open_serial_link;
    env.announce_dir = default_announce_dir();
    return env;
}

QString device_path_for(Platform platform, const QString& display_name,
                        const QString& announce_dir) {
    switch (platform) {
        case Platform::Windows:
            return display_name;
        case Platform::MacOS:
            return QString::fromStdString(modem_tty_path(text(display_name)));
        case Platform::Linux:
            if (display_name.startsWith(kSimPrefix)) {
                return trusted_announced_target(announce_dir, display_name.mid(kSimPrefix.size()));
            }
            return QStringLiteral("/dev/") + display_name;
        case Platform::Other:
            break;
    }
    // Platform::Other, or any value outside the switch, gets the display name back as the path.
    return display_name;
}

QString device_path_for(const QString& display_name) {
    return device_path_for(host_platform(), display_name, default_announce_dir());
}

QStringList announced_names(const QString& announce_dir) {
    // The pattern is built once for all calls. An empty folder name returns no names without
    // touching the file system.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QStringList names;
    if (announce_dir.isEmpty()) {
        return names;
    }
    const QDir dir(announce_dir);
    for (const QString& n :
         dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (valid.match(n).hasMatch()) {
            names.append(n);
        }
    }
    return names;
}
