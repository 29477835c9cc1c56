#include "device/port_discovery.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>

#include "device/exchange.h"
#include "device/frames.h"
#if defined(Q_OS_WIN)
#include "device/windows_port_lister.h"
#endif

namespace {

const QString kMakerFull = QStringLiteral("Corveth Incorporated");
const QString kMakerShort = QStringLiteral("Corveth");
const QString kMacCallOutDir = QStringLiteral("/dev/cu.");
const QString kMacCallOut = QStringLiteral("/dev/cu.usbmodemL");
const QString kMacTty = QStringLiteral("/dev/tty.usbmodemL");

// Opens, pings and closes one candidate. A port that cannot be opened or
// fails underneath the ping counts as not answering.
bool answers_ping(const DiscoveryEnv& env, const QString& path) {
    try {
        std::unique_ptr<SerialLink> port = env.open_port(path, discovery_settings(env.platform));
        return port && sys_ping(*port) == 1;
    } catch (const PortError&) {
        return false;
    }
}

QStringList discover_windows(const DiscoveryEnv& env) {
    QStringList found;
    for (const PortInfo& p : env.list_ports()) {
        if (p.manufacturer != kMakerFull || !p.hardware_id.endsWith(QLatin1Char('0'))) {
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
        if ((p.manufacturer == kMakerShort || p.manufacturer == kMakerFull) &&
            p.device.startsWith(kMacCallOutDir) && !paths.contains(p.device)) {
            paths.append(p.device);
        }
    }
    QStringList found;
    for (const QString& path : paths) {
        if (answers_ping(env, path) && path.contains(QStringLiteral("usbmodemL"))) {
            found.append(path.startsWith(kMacCallOut) ? path.mid(kMacCallOut.size()) : path);
        }
    }
    return found;
}

// Keeps, of each USB device, only its lowest-numbered serial interface.
QVector<PortInfo> first_interfaces(const QVector<PortInfo>& ports) {
    QVector<PortInfo> kept;
    for (const PortInfo& p : ports) {
        bool lower_exists = false;
        if (!p.usb_device.isEmpty() && p.interface_number >= 0) {
            for (const PortInfo& q : ports) {
                if (q.usb_device == p.usb_device && q.interface_number >= 0 &&
                    q.interface_number < p.interface_number) {
                    lower_exists = true;
                }
            }
        }
        if (!lower_exists) {
            kept.append(p);
        }
    }
    return kept;
}

QStringList discover_linux(const DiscoveryEnv& env) {
    QVector<PortInfo> makers;
    for (const PortInfo& p : env.list_ports()) {
        if (p.manufacturer == kMakerFull || p.manufacturer == kMakerShort) {
            makers.append(p);
        }
    }
    QStringList found;
    for (const PortInfo& p : first_interfaces(makers)) {
        if (answers_ping(env, p.device)) {
            found.append(QFileInfo(p.device).fileName());
        }
    }
    for (const QString& name : announced_names(env.announce_dir)) {
        const QString target = trusted_announced_target(env.announce_dir, name);
        if (!target.isEmpty() && answers_ping(env, target)) {
            found.append(kSimPrefix + name);
        }
    }
    return found;
}

// A folder that only its owner, the current user, can change.
bool private_folder(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int read_sysfs_hex(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    bool ok = false;
    const int v = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok, 16);
    return ok ? v : -1;
}

// Linux: finds the USB interface a tty belongs to through sysfs.
void add_usb_interface(PortInfo& info, const QString& port_name) {
    QString dir =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(port_name)).canonicalFilePath();
    for (int up = 0; up < 3 && !dir.isEmpty(); ++up) {
        if (QFileInfo::exists(dir + QStringLiteral("/bInterfaceNumber"))) {
            info.interface_number = read_sysfs_hex(dir + QStringLiteral("/bInterfaceNumber"));
            info.usb_device = QFileInfo(dir).path();
            return;
        }
        dir = QFileInfo(dir).path();
    }
}

QVector<PortInfo> list_system_ports() {
    QVector<PortInfo> out;
#if defined(Q_OS_WIN)
    // Qt does not give the hardware id with its interface number; the
    // system's device set-up interface does.
    for (const SetupPortRecord& record : list_setup_ports()) {
        const PortInfo p = port_info_from_setup(record);
        if (!p.device.isEmpty()) {
            out.append(p);
        }
    }
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo p;
        p.manufacturer = info.manufacturer();
        p.device = info.systemLocation();
        add_usb_interface(p, info.portName());
        out.append(p);
    }
#endif
    return out;
}

}  // namespace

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
    s.read_timeout_ms = platform == Platform::MacOS ? 50 : 1000;
    s.rts_cts = false;
    return s;
}

int sys_ping(SerialLink& port) {
    const Exchange got = send_and_read(port, ping_request());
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
            return kMacTty + display_name;
        case Platform::Linux:
            if (display_name.startsWith(kSimPrefix)) {
                return trusted_announced_target(announce_dir, display_name.mid(kSimPrefix.size()));
            }
            return QStringLiteral("/dev/") + display_name;
        case Platform::Other:
            break;
    }
    return display_name;
}

QString device_path_for(const QString& display_name) {
    return device_path_for(host_platform(), display_name, default_announce_dir());
}

QString default_announce_dir() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        return QFile::decodeName(runtime) + QStringLiteral("/tessarel/coordinators");
    }
    return QStringLiteral("/tmp/tessarel-%1/coordinators").arg(getuid());
}

QStringList announced_names(const QString& announce_dir) {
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

QString trusted_announced_target(const QString& announce_dir, const QString& name) {
    if (announce_dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return QString();
    }
    // The folder and the one above it must be the user's own and closed to others.
    if (!private_folder(announce_dir) || !private_folder(QFileInfo(announce_dir).path())) {
        return QString();
    }
    const QFileInfo link(announce_dir + QLatin1Char('/') + name);
    if (!link.isSymLink()) {
        return QString();
    }
    const QString target = link.canonicalFilePath();
    if (!target.startsWith(QStringLiteral("/dev/pts/"))) {
        return QString();
    }
    struct stat st {};
    if (stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return QString();
    }
    return target;
}
