/*
 * Builds each of the main window's panels and installs it in the window's panel area, filling
 * lists from the port scan and the region configuration file. Lists are filled while still enabled
 * and only then disabled, because a SelectionList drops insertions and selection changes once
 * disabled. The reset in input_settings keeps the same order. A region file that
 * checked_region_lines rejects leaves the region list and the value entries empty.
 */
#include "ui/panel_setup.h"

#include "files/file_checks.h"
#include "files/region_file.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "ui/applications_panel.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/output_panel.h"
#include "ui/ports_panel.h"
#include "ui/reading_panel.h"
#include "ui/writing_panel.h"

void output_settings(MainWindow& window) {
    window.install(new OutputPanel(window.platform(), window.panel_area()));
    window.append_line(QStringLiteral("Welcome to Tessarel!"));
    window.append_line(QStringLiteral("Please select an Application then Port/s"));
    window.append_line(
        QStringLiteral("Press [Start Process] to begin once all selections have been made."));
}

void input_settings(MainWindow& window, bool startup) {
    // A reset keeps the panels and their scanned ports. Selections are cleared before the lists
    // are disabled, since a disabled list ignores clear_selection_all.
    if (!startup) {
        window.applications().set_mode(Mode::None);
        ItemList& read_ports = window.ports().read_ports();
        ItemList& write_ports = window.ports().write_ports();
        read_ports.clear_selection_all();
        write_ports.clear_selection_all();
        read_ports.set_enabled(false);
        write_ports.set_enabled(false);
        window.ports().scroll_to_top();
        return;
    }
    window.install(new ApplicationsPanel(window.platform(), window.panel_area()));
    auto* ports = new PortsPanel(window.platform(), window.panel_area());
    window.install(ports);
    // Ports are added while both lists are still enabled; disabling them first would make
    // add_ports insert nothing.
    ports->add_ports(window.services().scan_ports());
    ports->read_ports().set_enabled(false);
    ports->write_ports().set_enabled(false);
}

void read_settings(MainWindow& window, Workspace& workspace) {
    auto* panel = new ReadingPanel(window.platform(), window.panel_area());
    ItemList& regions = panel->region_list();
    QStringList lines;
    if (checked_region_lines(window, workspace.id_file, workspace.multi_page_keywords, lines)) {
        // The All Regions entry comes first, and only when max_width_file gives a non-zero width
        // for the checked lines.
        if (max_width_file(lines) != 0) {
            regions.insert_item(QStringLiteral("All Regions"));
        }
        for (const RegionRow& row : region_rows(lines)) {
            regions.insert_item(row.name);
        }
    }
    regions.set_enabled(false);
    window.install(panel);
}

void write_settings(MainWindow& window, Workspace& workspace) {
    QStringList lines;
    QStringList value_names;
    if (checked_region_lines(window, workspace.id_file, workspace.multi_page_keywords, lines)) {
        for (const RegionRow& row : region_rows(lines)) {
            // Rows whose first field matches a multi-page keyword get no value entry. Every other
            // row adds its name, in file order.
            if (!workspace.multi_page_keywords.matches(row.fields.at(0))) {
                value_names.append(row.name);
            }
        }
    }
    window.install(new WritingPanel(window.platform(), value_names, window.panel_area()));
}

void menu_settings(MainWindow& window, const Workspace& workspace) {
    const QString& descriptions = workspace.descriptions_file;
    // The description file counts as present when file_in_path returns false for it, the same
    // reading load_config gives that call.
    const bool have_descriptions = !file_in_path(descriptions);
    window.install(new MenuBar(have_descriptions, &window));
    if (!have_descriptions) {
        window.clear_log();
        window.append_line_no_scroll(QStringLiteral("The file %1 was not found in the directory.")
                                         .arg(file_name_of(descriptions)));
        window.append_line_no_scroll(
            QStringLiteral("Please include this file and restart the program."));
    }
}
