/*
 * Handles the actions that reconfigure the window: choosing an application (feature_action),
 * flipping the write-from-file switch (write_options) and Clear/Refresh (erase). feature_action
 * first enables the Start controls and then reads the region configuration file. From the mode in
 * window.v it sets which lists and entries are enabled, refills the region list Lb4 and replaces
 * the log with hint lines. write_options switches between typed values and a content file chosen
 * in a dialog, and stores that path in global_vars. erase rebuilds the four panels in a fixed
 * order and disables the Start and Read File entries.
 */
#include "ui/Program_Callbacks.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/main_window.h"
#include "files/File_Check.h"
#include "files/global_vars.h"
#include "files/text_lines.h"
#include "ui/Input_Info.h"
#include "ui/Output_Info.h"
#include "ui/Read_Info.h"
#include "ui/Write_Info.h"
#include "ui/region_file.h"
#include "ui/selection_list.h"

namespace {

// A null label is skipped, but each entry is expected to be present.
void set_value_entries_enabled(MainWindow& window, bool enabled) {
    for (const auto& [label, entry] : window.value_entries()) {
        if (label != nullptr) {
            label->setEnabled(enabled);
        }
        entry->setEnabled(enabled);
    }
}

void hide_marker(MainWindow& window) {
    // Only hides the Uploaded marker; its enabled state is left as it is.
    window.write_file_label->setVisible(false);
}

// The hint lines of each mode, with and without ports listed.
QStringList mode_hints(int mode, bool no_ports) {
    // Mode 3 is tested before no_ports, so the clone hints use their own wording even for the
    // no-device message.
    if (mode == 3) {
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
    // Any mode other than 1 and 3, including 0, falls through to the write hints.
    if (mode == 1) {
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

void feature_action(MainWindow& window) {
    // Start is enabled before any file check, so it stays enabled even when the action stops early
    // below.
    window.start_button->setEnabled(true);
    if (QAction* start = menu_entry_at(window.file_menu, 1)) {
        start->setEnabled(true);
    }
    const QString id_file = global_vars().id_file;
    // A true result from prelim_file_check ends the action here.
    if (prelim_file_check(window, id_file)) {
        return;
    }
    QStringList lines;
    QString error;
    // If the file cannot be read, the log shows the file name and the error text, and nothing else
    // changes.
    if (!read_text_lines(id_file, lines, &error)) {
        window.clear_log();
        window.append_line(
            QStringLiteral("Could not read %1: %2").arg(file_name_of(id_file), error));
        return;
    }
    // A widest line of zero is treated as an empty file.
    bool no_content = max_width_file(lines) == 0;

    // Rows without a second field (a line edited since the last check that
    // has no ":") are passed over like any other non-region line.
    QStringList region_names;
    QStringList clone_names;
    for (const QString& line : lines) {
        const QStringList fields = split_fields(line);
        // Only the first field of each region row is kept, in file order.
        if (is_region_row(fields)) {
            region_names.append(fields.at(0));
        }
    }
    // A file with text but no region rows also counts as having no content.
    if (region_names.isEmpty()) {
        no_content = true;
    }
    for (QString& name : region_names) {
        // Names ending in '*' are stripped in place, so Lb4 shows bare names and clone_names holds
        // the same text for the lookup in step i.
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

    // An empty second port list drives both the two Tools entries and the choice of hint lines.
    const bool no_ports = window.Lb2->item_count() == 0;
    for (const QString& label : {QStringLiteral("Form Network"), QStringLiteral("Reset")}) {
        if (QAction* a = menu_entry(window.tools_menu, label)) {
            a->setEnabled(!no_ports);
        }
    }

    const int mode = window.v;
    // a. Selections first, so a list disabled now keeps its hidden selection.
    window.Lb1->clear_selection_all();
    window.Lb2->clear_selection_all();
    // b, c, d.
    window.Lb1->setEnabled(mode == 1 || mode == 3);
    window.Lb2->setEnabled(mode == 2 || mode == 3);
    window.Lb4->setEnabled(mode == 1 || mode == 3);
    // e.
    if (mode == 2) {
        window.write_select->setEnabled(true);
    } else {
        window.write_select->setEnabled(false);
        // Outside mode 2 the switch is disabled and w is reset to "0", so a file chosen earlier is
        // no longer in force.
        window.set_w(QStringLiteral("0"));
    }
    // f, g.
    hide_marker(window);
    set_value_entries_enabled(window, mode == 2);
    // h. A disabled region list ignores these requests and keeps its items.
    window.Lb4->delete_all();
    // All Regions is always row 0, so the region at index i of region_names lands on row i + 1.
    window.Lb4->insert_item(QStringLiteral("All Regions"));
    for (const QString& name : region_names) {
        window.Lb4->insert_item(name);
    }
    // i.
    if (mode == 3) {
        for (const QString& name : clone_names) {
            // The lookup is by text and takes the first match; a name not found gives -1 and is
            // skipped.
            const int row = window.Lb4->item_texts().indexOf(name);
            if (row >= 0) {
                window.Lb4->activate(row);
                window.Lb4->select_index(row);
            }
        }
    }
    // j.
    window.clear_log();
    for (const QString& hint : mode_hints(mode, no_ports)) {
        window.append_line(hint);
    }
}

void write_options(MainWindow& window) {
    // When w is "1", the typed values are disabled and a file is asked for.
    if (window.w == QLatin1String("1")) {
        set_value_entries_enabled(window, false);
        const QString path = window.services.open_file_dialog(
            &window, QStringLiteral("Text Document"), QStringLiteral("txt"));
        // A cancelled dialog, or a path that is not a regular file, leaves content_file unchanged
        // and the marker hidden, while the entries stay disabled.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            global_vars().content_file = path;
            window.write_file_label->setEnabled(true);
            window.write_file_label->setVisible(true);
        }
        return;
    }
    // Switch off: the entries come back, and the marker is disabled as well as hidden.
    set_value_entries_enabled(window, true);
    window.write_file_label->setEnabled(false);
    hide_marker(window);
}

void erase(MainWindow& window) {
    // The panels are rebuilt in this order, and the false argument resets the port lists instead
    // of scanning for them again.
    input_settings(window, false);
    write_settings(window);
    output_settings(window);
    read_settings(window);
    // Start is found here by label, while feature_action finds it by index 1; both must point at
    // the same entry.
    if (QAction* start = menu_entry(window.file_menu, QStringLiteral("Start"))) {
        start->setEnabled(false);
    }
    if (QAction* read_file = menu_entry(window.view_menu, QStringLiteral("Read File"))) {
        read_file->setEnabled(false);
    }
}
