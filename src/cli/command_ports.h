#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "cli/stop_request.h"
#include "core/platform.h"
#include "device/port_discovery.h"
#include "operations/port_access.h"

// A port as the user named it and the device it leads to.
struct NamedPort {
    QString name;  // as given: the operations' lines name the port so
    QString path;  // the device that is opened
};

struct PortLookup {
    NamedPort port;
    QString error;  // why no device was found; "" when one was
};

// The device a PORT argument names: a system location (a path, or COMn on
// Windows) as it is, when it exists; otherwise a name as discovery gives it,
// through the same mapping the window uses ("sim-NAME" leads to the
// simulator announced in `announce_dir`).
PortLookup find_port(const QString& argument, Platform platform, const QString& announce_dir);

// Whether two found ports are one device.
bool same_device(const NamedPort& a, const NamedPort& b);

enum class PingAnswer { Answered, Silent, NotOpened, Stopped };

// The ports of one command: every link opened through it can be stopped
// (stop_request.h), and what became of the links is kept.
class CommandPorts {
public:
    explicit CommandPorts(Platform platform = host_platform());

    void add(const NamedPort& port) { paths_.insert(port.name, port.path); }

    // The access that the operations get: each added name leads to its path.
    PortAccess access();
    // Opens a device path as the operations' access does.
    std::unique_ptr<SerialLink> open(const QString& path, const PortSettings& settings);

    // Opens the port with discovery's settings, pings it and closes it again.
    // `reason` says why a port could not be opened.
    PingAnswer ping(const NamedPort& port, QString* reason);

    const LinkEvents& events() const { return *events_; }
    // Whether a port could not be opened, and which paths were opened.
    bool open_failed() const { return open_failed_; }
    bool any_opened() const { return !opened_.isEmpty(); }
    bool was_opened(const QString& path) const { return opened_.contains(path); }
    // Forgets what became of the links so far (the pings before a run).
    void forget_links();

private:
    Platform platform_;
    QHash<QString, QString> paths_;
    std::shared_ptr<LinkEvents> events_;
    bool open_failed_ = false;
    QList<QString> opened_;
};

// One coordinator that discovery found.
struct ListedPort {
    QString name;      // as the window's port lists show it
    QString location;  // the device path it leads to
    QString maker;     // the USB maker string; "tessarel-sim" for a simulator
};

// Discovery, as the window's scan runs it, with each candidate's link
// opened through `ports`. Throws UnsupportedPlatform as serial_ports does.
QList<ListedPort> list_coordinators(CommandPorts& ports);
