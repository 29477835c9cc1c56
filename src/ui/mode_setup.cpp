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

}  // namespace

void feature_action(MainWindow& window, const Workspace& workspace) {
    // The bar of an earlier run says nothing about the new mode.
    window.bar_update(0);
    window.output().set_start_enabled(true);
    MenuBar& menus = window.menus();
    menus.set_enabled(MenuBar::Entry::Start, true);
    const QString& id_file = workspace.id_file;
    if (prelim_file_check(window, id_file)) {
        return;
    }
    QStringList lines;
    QString error;
    if (!read_text_lines(id_file, lines, &error)) {
        window.clear_log();
        window.append_line(
            QStringLiteral("Could not read %1: %2").arg(file_name_of(id_file), error));
        return;
    }
    bool no_content = max_width_file(lines) == 0;

    // Rows without a second field (a line edited since the last check that
    // has no ":", or nothing after it) are passed over like any other
    // non-region line.
    QStringList region_names;
    QStringList clone_names;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        if (is_region_row(fields)) {
            region_names.append(fields.at(0));
        }
    }
    if (region_names.isEmpty()) {
        no_content = true;
    }
    for (QString& name : region_names) {
        if (name.endsWith(QLatin1Char('*'))) {
            name = strip_clone_mark(name);
            clone_names.append(name);
        }
    }

    if (no_content) {
        window.clear_log();
        window.append_line(QStringLiteral("No Content in %1").arg(file_name_of(id_file)));
        return;
    }

    ItemList& read_ports = window.ports().read_ports();
    ItemList& write_ports = window.ports().write_ports();
    ItemList& regions = window.reading().region_list();
    WritingPanel& writing = window.writing();

    const bool no_ports = write_ports.item_count() == 0;
    menus.set_enabled(MenuBar::Entry::FormNetwork, !no_ports);
    menus.set_enabled(MenuBar::Entry::Reset, !no_ports);

    const Mode mode = window.applications().mode();
    const bool reads = mode == Mode::Read || mode == Mode::Clone;
    const bool writes = mode == Mode::Write || mode == Mode::Clone;
    // a. Selections first, so a list disabled now keeps its hidden selection.
    read_ports.clear_selection_all();
    write_ports.clear_selection_all();
    // b, c, d.
    read_ports.set_enabled(reads);
    write_ports.set_enabled(writes);
    regions.set_enabled(reads);
    // e.
    if (mode == Mode::Write) {
        writing.set_switch_enabled(true);
    } else {
        writing.set_switch_enabled(false);
        writing.set_write_from_file(false);
    }
    // f, g.
    writing.set_marker_shown(false);
    writing.set_value_entries_enabled(mode == Mode::Write);
    // h. A disabled region list ignores these requests and keeps its items.
    regions.delete_all();
    regions.insert_item(QStringLiteral("All Regions"));
    for (const QString& name : region_names) {
        regions.insert_item(name);
    }
    // i.
    if (mode == Mode::Clone) {
        for (const QString& name : clone_names) {
            const int row = regions.item_texts().indexOf(name);
            if (row >= 0) {
                regions.activate(row);
                regions.select_index(row);
            }
        }
    }
    // j.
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
