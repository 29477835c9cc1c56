/*
 * Implements the Tools actions that act on a device port: scanning for ports, forming a network
 * and resetting a device. chosen_port picks the port from the read or the write list by the
 * current application, and writes to the log when none can be chosen. forming_network and
 * reset_device then run the matching operation on that port while an OperationGuard is held.
 * device_scan rescans, rebuilds both port lists and lets scan_choice decide which rows to reselect
 * and which lists stay enabled.
 */
#include "ui/device_tool_actions.h"

#include "operations/device_tools.h"
#include "operations/port_access.h"
#include "ui/applications_panel.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/operation_guard.h"
#include "ui/ports_panel.h"

namespace {

// Gives the text of the first selected row, or an empty string when nothing is selected.
QString selected_text(const ItemList& list) {
    const QList<int> rows = list.selected_indices();
    return rows.isEmpty() ? QString() : list.item_text(rows.first());
}

}  // namespace

QString chosen_port(MainWindow& window) {
    const Mode mode = window.applications().mode();
    // With no application chosen, an empty string is returned and the log prompts for one.
    if (mode == Mode::None) {
        window.append_line(QStringLiteral("Please select an Application then Port/s"));
        return QString();
    }
    // Read uses the read list, and any other mode uses the write list.
    const ItemList& list =
        mode == Mode::Read ? window.ports().read_ports() : window.ports().write_ports();
    const QList<int> selected = list.selected_indices();
    if (selected.isEmpty()) {
        window.append_line(QStringLiteral("Please select a COM Port"));
        return QString();
    }
    // The active row wins over the first selected row when there is one.
    const int active = list.active_index();
    return list.item_text(active >= 0 ? active : selected.first());
}

void device_scan(MainWindow& window) {
    // The guard lives only for the scan and ends when the lambda returns, so the list and menu
    // updates below run after it.
    const QStringList found = [&window] {
        OperationGuard busy(window);
        return window.services().scan_ports();
    }();
    MenuBar& menus = window.menus();
    menus.set_enabled(MenuBar::Entry::FormNetwork, !found.isEmpty());
    menus.set_enabled(MenuBar::Entry::Reset, !found.isEmpty());

    ItemList& read_ports = window.ports().read_ports();
    ItemList& write_ports = window.ports().write_ports();
    // Both lists are enabled before they are emptied and refilled; their final enabled state comes
    // from scan_choice at the end.
    read_ports.set_enabled(true);
    write_ports.set_enabled(true);
    // The previous selections are captured before delete_all, so scan_choice can match them
    // against the new port names.
    const QString read_before = selected_text(read_ports);
    const QString write_before = selected_text(write_ports);
    read_ports.delete_all();
    write_ports.delete_all();
    window.ports().add_ports(found);

    const ScanChoice choice = scan_choice(static_cast<int>(window.applications().mode()),
                                          read_before, write_before, found);
    // A negative row from scan_choice means nothing is selected in that list.
    if (choice.read_row >= 0) {
        read_ports.activate(choice.read_row);
        read_ports.select_index(choice.read_row);
    }
    if (choice.write_row >= 0) {
        write_ports.activate(choice.write_row);
        write_ports.select_index(choice.write_row);
    }
    read_ports.set_enabled(choice.read_enabled);
    write_ports.set_enabled(choice.write_enabled);
    // The completion line is written whether or not any ports were found.
    window.append_line(kScanComplete);
}

void forming_network(MainWindow& window) {
    const QString port = chosen_port(window);
    // An empty port means chosen_port has already written why, so no guard is taken and nothing
    // runs.
    if (!port.isEmpty()) {
        OperationGuard busy(window);
        forming_network(window, port_access(window.services()), port);
    }
}

void reset_device(MainWindow& window) {
    const QString port = chosen_port(window);
    if (!port.isEmpty()) {
        OperationGuard busy(window);
        reset_device(window, port_access(window.services()), port);
    }
}
