#include "ui/mode_setup.h"

#include <QFileInfo>

#include "files/file_checks.h"
#include "files/region_file.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/output_panel.h"
#include "ui/panel_setup.h"
#include "ui/ports_panel.h"
#include "ui/reading_panel.h"
#include "ui/writing_panel.h"

namespace {

// The hint lines of each mode, with and without ports listed.
QStringList mode_hints(Mode mode, bool no_ports) {
    if (mode == Mode::Clone) {
        if (no_ports) {
            return {
                QStringLiteral("No devices detected. Please connect devices and go to Tools -> "
                               "Scan for Devices.")};
        }
        return {QStringLiteral("* If this is the first time writing to the new ZC then start the "
                               "network before"),
                QStringLiteral("  performing the cloning procedure."),
                QStringLiteral("To start the network go to Tools -> Form Network")};
    }
    if (no_ports) {
        return {QStringLiteral(
            "No devices detected. Please connect device and go to Tools -> Scan for Devices.")};
    }
    if (mode == Mode::Read) {
        return {
            QStringLiteral("Select a port and the content to read"),
            QStringLiteral("Press [Start Process] to begin once all selections have been made.")};
    }
    return {QStringLiteral(
                "* If this is the first time writing to a new ZC then start the network before"),
            QStringLiteral("  performing the procedure."),
            QStringLiteral("To start the network go to Tools -> Form Network")};
}

// The regions of the region file in use, and those marked for cloning; a
// log line and false when there is nothing to list.
bool regions_to_list(MainWindow& window, const QString& id_file, QStringList& names,
                     QStringList& marked) {
    if (prelim_file_check(window, id_file)) {
        return false;
    }
    QStringList lines;
    QString error;
    if (!read_text_lines(id_file, lines, &error)) {
        window.clear_log();
        window.append_line(
            QStringLiteral("Could not read %1: %2").arg(file_name_of(id_file), error));
        return false;
    }
    // Rows without a second field (a line edited since the last check that
    // has no ":", or nothing after it) are passed over like any other
    // non-region line.
    for (const RegionRow& row : region_rows(lines)) {
        names.append(row.name);
        if (row.marked) {
            marked.append(row.name);
        }
    }
    if (names.isEmpty() || max_width_file(lines) == 0) {
        window.clear_log();
        window.append_line(QStringLiteral("No Content in %1").arg(file_name_of(id_file)));
        return false;
    }
    return true;
}

// Enables the lists the mode uses and disables the others. Selections are
// cleared first, so a list disabled now keeps no hidden selection.
void enable_lists_of_mode(MainWindow& window, Mode mode) {
    ItemList& read_ports = window.ports().read_ports();
    ItemList& write_ports = window.ports().write_ports();
    read_ports.clear_selection_all();
    write_ports.clear_selection_all();
    read_ports.set_enabled(mode == Mode::Read || mode == Mode::Clone);
    write_ports.set_enabled(mode == Mode::Write || mode == Mode::Clone);
    window.reading().region_list().set_enabled(mode == Mode::Read || mode == Mode::Clone);
}

// The switch and the value entries: usable only when writing, the switch off
// in every other mode.
void set_up_writing_panel(WritingPanel& writing, Mode mode) {
    if (mode == Mode::Write) {
        writing.set_switch_enabled(true);
    } else {
        writing.set_switch_enabled(false);
        writing.set_write_from_file(false);
    }
    writing.set_marker_shown(false);
    writing.set_value_entries_enabled(mode == Mode::Write);
}

// Fills the region list afresh ("All Regions" first); in a clone the marked
// regions are selected. A disabled list ignores these requests and keeps its
// items.
void fill_region_list(ItemList& regions, Mode mode, const QStringList& names,
                      const QStringList& marked) {
    regions.delete_all();
    regions.insert_item(QStringLiteral("All Regions"));
    for (const QString& name : names) {
        regions.insert_item(name);
    }
    if (mode != Mode::Clone) {
        return;
    }
    for (const QString& name : marked) {
        const int row = regions.item_texts().indexOf(name);
        if (row >= 0) {
            regions.activate(row);
            regions.select_index(row);
        }
    }
}

}  // namespace

void feature_action(MainWindow& window, const Workspace& workspace) {
    // The bar of an earlier run says nothing about the new mode.
    window.bar_update(0);
    window.output().set_start_enabled(true);
    MenuBar& menus = window.menus();
    menus.set_enabled(MenuBar::Entry::Start, true);
    QStringList names;
    QStringList marked;
    if (!regions_to_list(window, workspace.id_file, names, marked)) {
        return;
    }
    const bool no_ports = window.ports().write_ports().item_count() == 0;
    menus.set_enabled(MenuBar::Entry::FormNetwork, !no_ports);
    menus.set_enabled(MenuBar::Entry::Reset, !no_ports);

    const Mode mode = window.applications().mode();
    enable_lists_of_mode(window, mode);
    set_up_writing_panel(window.writing(), mode);
    fill_region_list(window.reading().region_list(), mode, names, marked);
    window.clear_log();
    for (const QString& hint : mode_hints(mode, no_ports)) {
        window.append_line(hint);
    }
}

void write_options(MainWindow& window, Workspace& workspace) {
    WritingPanel& writing = window.writing();
    if (writing.write_from_file()) {
        writing.set_value_entries_enabled(false);
        const QString path = window.services().open_file_dialog(
            &window, QStringLiteral("Text Document"), QStringLiteral("txt"));
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            workspace.content_file = path;
            writing.set_marker_file(path);
            writing.set_marker_enabled(true);
            writing.set_marker_shown(true);
        }
        return;
    }
    writing.set_value_entries_enabled(true);
    writing.set_marker_enabled(false);
    writing.set_marker_shown(false);
}

void erase(MainWindow& window, Workspace& workspace) {
    input_settings(window, false);
    write_settings(window, workspace);
    output_settings(window);
    read_settings(window, workspace);
    window.menus().set_enabled(MenuBar::Entry::Start, false);
    window.menus().set_enabled(MenuBar::Entry::ReadFile, false);
}
