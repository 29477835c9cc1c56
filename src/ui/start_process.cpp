/*
 * Reads the window's current controls into a run request, runs the start process under a busy
 * guard unless a run is already going, and then applies the list states the outcome carries.
 * gather_run_request only reads the window and the workspace's two file paths; start_option is the
 * one that changes the window. A list state the outcome leaves empty leaves its control as it was.
 */
#include "ui/start_process.h"

#include <algorithm>

#include "files/workspace.h"
#include "operations/run.h"
#include "operations/run_request.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/operation_guard.h"
#include "ui/ports_panel.h"
#include "ui/reading_panel.h"
#include "ui/safety_actions.h"
#include "ui/writing_panel.h"

namespace {

// The port a list gives: its active item; the first item in a list where
// nothing was made active yet; "" in an empty list.
QString active_text(const ItemList& list) {
    return list.item_text(std::max(list.active_index(), 0));
}

// Enabled states come only from values the outcome holds. The read-file menu entry can only be
// switched on here, so a false or absent value leaves it as it was.
void apply(MainWindow& window, const ListStates& lists) {
    if (lists.read_ports) {
        window.ports().read_ports().set_enabled(*lists.read_ports);
    }
    if (lists.write_ports) {
        window.ports().write_ports().set_enabled(*lists.write_ports);
    }
    if (lists.regions) {
        window.reading().region_list().set_enabled(*lists.regions);
    }
    if (lists.enable_read_file) {
        window.menus().set_enabled(MenuBar::Entry::ReadFile, true);
    }
}

}  // namespace

RunRequest gather_run_request(MainWindow& window, const Workspace& workspace) {
    RunRequest r;
    r.mode = window.applications().mode();
    const ItemList& read_ports = window.ports().read_ports();
    const ItemList& write_ports = window.ports().write_ports();
    r.read_port = active_text(read_ports);
    // Whether the user picked an item is kept apart from the port text: a list with items but
    // nothing selected still gives its first item as read_port, with read_port_selected false.
    r.read_port_selected = !read_ports.selected_indices().isEmpty();
    r.write_port = active_text(write_ports);
    r.write_port_selected = !write_ports.selected_indices().isEmpty();
    const ItemList& regions = window.reading().region_list();
    r.selected_regions = selected_texts(regions);
    r.listed_regions = regions.item_texts();
    for (const ValueEntry& entry : window.writing().value_entries()) {
        r.values.push_back({entry.label, entry.text});
    }
    r.write_from_file = window.writing().write_from_file();
    r.verify_after_writing = verify_after_writing(window);
    r.frame_counter_margin = frame_counter_margin(window);
    r.id_file = workspace.id_file;
    r.content_file = workspace.content_file;
    return r;
}

void start_option(MainWindow& window, Workspace& workspace) {
    const RunRequest request = gather_run_request(window, workspace);
    const Services& services = window.services();
    const PortAccess ports = port_access(services);

    if (window.in_operation()) {
        return;  // one run at a time
    }
    RunOutcome outcome;
    {
        OperationGuard busy(window);
        outcome = run_start_process(request, window, window, workspace.multi_page_keywords, ports,
                                    services.now);
    }
    apply(window, outcome.lists);
}
