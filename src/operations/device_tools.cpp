#include "operations/device_tools.h"

#include <memory>

#include "core/output_log.h"
#include "device/network_commands.h"
#include "operations/port_access.h"

namespace {

// Opens the port and runs `talk` on it. A port that cannot be opened clears
// the log and names the port; one that fails in use is named in one line. The
// port is closed in every case.
template <class Talk>
void with_port(OutputLog& log, const PortAccess& access, const QString& display_name,
               const PortSettings& settings, Talk talk) {
    const QString path = access.device_path(display_name);
    const QString named = port_as_named(access.platform, display_name, path);
    std::unique_ptr<SerialLink> port;
    try {
        port = access.open_port(path, settings);
    } catch (const PortError&) {
        port.reset();
    }
    if (!port) {
        log.clear_log();
        log.append_line(port_inaccessible_line(named));
        return;
    }
    try {
        talk(*port);
    } catch (const PortError& e) {
        log.append_line(port_lost_line(named, path, e));
    }
}

}  // namespace

PortSettings form_network_settings() {
    PortSettings s;
    s.read_timeout_ms = 1000;
    s.rts_cts = false;
    return s;
}

PortSettings reset_settings() {
    PortSettings s;
    s.read_timeout_ms = 5000;
    s.rts_cts = false;
    return s;
}

void forming_network(OutputLog& log, const PortAccess& access, const QString& port) {
    with_port(log, access, port, form_network_settings(),
              [&log](SerialLink& link) { app_cnf_bdb_start_commissioning(log, link); });
}

void reset_device(OutputLog& log, const PortAccess& access, const QString& port) {
    with_port(log, access, port, reset_settings(), [&log](SerialLink& link) {
        link.flush();
        sys_reset(link);
        // The device reboots and drops whatever arrives meanwhile; it says
        // when it is back.
        if (!wait_for_reset_indication(link)) {
            log.append_line(kNotResetNetwork);
            link.flush();
            return;
        }
        link.flush();
        zdo_startup_from_app(log, link);
        link.flush();
    });
}

ScanChoice scan_choice(int mode, const QString& read_before, const QString& write_before,
                       const QStringList& found) {
    ScanChoice c;
    c.read_enabled = mode == 1 || mode == 3;
    c.write_enabled = mode == 2 || mode == 3;
    const auto row_of = [&found](const QString& before) {
        return before.isEmpty() ? -1 : static_cast<int>(found.indexOf(before));
    };
    if (mode == 1) {
        c.read_row = row_of(read_before);
    } else if (mode == 2) {
        c.write_row = row_of(write_before);
    } else if (mode == 3 && !read_before.isEmpty() && !write_before.isEmpty()) {
        c.read_row = row_of(read_before);
        c.write_row = row_of(write_before);
    }
    return c;
}
