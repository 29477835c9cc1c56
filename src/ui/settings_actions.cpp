/*
 * Saves the window's choices to a settings file and loads them back. Saving writes the settings
 * text, then puts a copy of the region file in use beside it under the companion name. Loading
 * requires both files, makes the companion the region file in use, erases the window, and then
 * reapplies mode, port and region selections, value texts and the write switch. Loaded names that
 * the window's lists do not hold are reported through UnusedNames, which caps the lines printed.
 */
#include "ui/settings_actions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>

#include "files/file_checks.h"
#include "files/safe_write.h"
#include "files/settings_file.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "ui/applications_panel.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/mode_setup.h"
#include "ui/ports_panel.h"
#include "ui/reading_panel.h"
#include "ui/writing_panel.h"

namespace {

SavedChoices window_choices(MainWindow& window, const Workspace& workspace) {
    SavedChoices c;
    c.mode = static_cast<int>(window.applications().mode());
    c.read_ports = selected_texts(window.ports().read_ports());
    c.write_ports = selected_texts(window.ports().write_ports());
    const ItemList& regions = window.reading().region_list();
    for (const QString& region : selected_texts(regions)) {
        // Each selected region is stored as strip_clone_mark returns it, not as the list shows it.
        c.regions.append(strip_clone_mark(region));
    }
    for (const ValueEntry& entry : window.writing().value_entries()) {
        // Empty entries are left out, so the saved values hold only labels with text.
        if (!entry.text.isEmpty()) {
            c.values.append({entry.label, entry.text});
        }
    }
    c.region_items = regions.item_texts();
    c.write_from_file = window.writing().write_from_file();
    c.content_file = workspace.content_file;
    return c;
}

// Two paths name the same file (or, for files not there yet, the same place).
bool same_file(const QString& a, const QString& b) {
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // canonicalFilePath is empty for a missing file, so links are resolved only when both files
    // exist. Otherwise the absolute paths are compared, which matches a file about to be created
    // with its place.
    if (fa.exists() && fb.exists()) {
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    }
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Copies the region configuration file to the companion, or says why not.
QString copy_region_file(const QString& id_file, const QString& companion) {
    // Each failure is returned as a message for the log; an empty string means the copy was made.
    if (!QFileInfo(id_file).isFile()) {
        return QStringLiteral("%1 does not exist").arg(file_name_of(id_file));
    }
    QFile source(id_file);
    if (!source.open(QIODevice::ReadOnly)) {
        return QStringLiteral("%1: %2").arg(file_name_of(id_file), source.errorString());
    }
    QString error;
    // The whole file is read into memory and handed to save_file_bytes, whose error text is
    // returned as it stands.
    if (!save_file_bytes(companion, source.readAll(), &error)) {
        return error;
    }
    return QString();
}

// The names from a settings file that the window cannot use: the first few
// get a line each, the rest one line that counts them.
class UnusedNames {
public:
    explicit UnusedNames(MainWindow& window) : window_(window) {}

    // The line that counts the names not named, when there are any.
    void finish() {
        if (more_ > 0) {
            window_.append_line(QStringLiteral("\u2026 and %1 more").arg(more_));
        }
        // Only the count is reset. named_ keeps counting, so one object names at most three lines
        // in its lifetime.
        more_ = 0;
    }

    // With kNamedAtMost at 3, five unknown names print three lines of their own, and finish then
    // adds one line counting the other two.
    void add(const QString& line) {
        if (named_ < kNamedAtMost) {
            window_.append_line(line);
            ++named_;
        } else {
            ++more_;
        }
    }

private:
    static constexpr int kNamedAtMost = 3;
    MainWindow& window_;
    int named_ = 0;
    int more_ = 0;
};

// Makes the first item equal to each name the active item and selects it;
// a name not in the list gets the line `hint` gives for it.
void select_saved(ItemList& list, const QStringList& names, UnusedNames& unused,
                  const std::function<QString(const QString&)>& hint) {
    if (names.isEmpty()) {
        return;
    }
    // The list is enabled first because select_index does nothing on a disabled list. A list with
    // no saved names keeps its state.
    list.set_enabled(true);
    QHash<QString, int> rows;
    const QStringList items = list.item_texts();
    // Walking from the last row back to the first leaves the earliest row in the hash for a
    // repeated text. With items A, B, A, the name A maps to row 0.
    for (int row = static_cast<int>(items.size()) - 1; row >= 0; --row) {
        rows.insert(items.at(row), row);
    }
    for (const QString& name : names) {
        const int row = rows.value(name, -1);
        if (row < 0) {
            unused.add(hint(name));
            continue;
        }
        // Activating before selecting means the last matched name ends up active. In a
        // single-selection list, each later name also replaces the selection.
        list.activate(row);
        list.select_index(row);
    }
}

// Puts each saved text into the entry of its label: the n-th value saved
// under a label goes to the n-th entry with that label.
void fill_values(WritingPanel& writing, const QList<SavedValue>& values) {
    const std::vector<ValueEntry> entries = writing.value_entries();
    QHash<QString, QList<int>> rows_of;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // Labels can repeat, so each label maps to its entry rows in panel order.
        rows_of[entries[i].label].append(i);
    }
    QHash<QString, int> used;
    for (const SavedValue& v : values) {
        const QList<int> rows = rows_of.value(v.label);
        // used counts the values already placed under a label; a third value for a label with two
        // entries is dropped.
        int& n = used[v.label];
        if (n < rows.size()) {
            const int row = rows.at(n++);
            // The saved text is put in front of whatever the entry already holds.
            writing.set_value_text(row, v.text + entries[row].text);
        }
    }
}

void apply_switch(MainWindow& window, Workspace& workspace, const LoadedSettings& s,
                  const QString& settings_path) {
    WritingPanel& writing = window.writing();
    // Off opens the value entries and turns the switch off and disables it. When neither Off nor
    // On is given, the panel is left unchanged.
    if (s.write_switch == LoadedSettings::Switch::Off) {
        writing.set_value_entries_enabled(true);
        writing.set_switch_enabled(false);
        writing.set_write_from_file(false);
    } else if (s.write_switch == LoadedSettings::Switch::On) {
        const QString problem = content_file_problem(s.content_file);
        // A content file with a problem is reported and nothing changes: the workspace keeps its
        // content file and the switch stays as it was.
        if (!problem.isEmpty()) {
            window.append_line(QStringLiteral("Could not use the content file %1 from %2: %3")
                                   .arg(s.content_file, file_name_of(settings_path), problem));
            return;
        }
        // Only an accepted content file replaces the workspace's and is shown in the marker.
        workspace.content_file = s.content_file;
        writing.set_marker_file(s.content_file);
        writing.set_switch_enabled(true);
        writing.set_write_from_file(true);
        writing.set_value_entries_enabled(false);
        writing.set_marker_enabled(true);
        writing.set_marker_shown(true);
    }
}

void apply(MainWindow& window, Workspace& workspace, const LoadedSettings& s,
           const QString& settings_path) {
    UnusedNames unused(window);
    // A mode line that did not parse as 0 to 3 gets a line; a file without a mode line prints
    // nothing.
    if (s.mode) {
        window.applications().set_mode(static_cast<Mode>(*s.mode));
    } else if (s.has_mode_line) {
        window.append_line(
            QStringLiteral("The first line of %1 is not an application number from 0 to 3; no "
                           "application was chosen.")
                .arg(file_name_of(settings_path)));
    }
    // port_hint builds the hint for one list, so both port lists share the message, each with its
    // own list name.
    const auto port_hint = [](const QString& list_name) {
        return [list_name](const QString& name) {
            return QStringLiteral(
                       "%1 from the settings is not in the %2 list; scan for devices and choose "
                       "again.")
                .arg(name, list_name);
        };
    };
    if (s.read_ports) {
        select_saved(window.ports().read_ports(), *s.read_ports, unused,
                     port_hint(QStringLiteral("read port")));
    }
    if (s.write_ports) {
        select_saved(window.ports().write_ports(), *s.write_ports, unused,
                     port_hint(QStringLiteral("write port")));
    }
    // The regions come from the region file beside the settings, which no
    // scan changes.
    if (s.regions) {
        const QString region_file = file_name_of(workspace.id_file);
        select_saved(window.reading().region_list(), *s.regions, unused,
                     [&region_file](const QString& name) {
                         return QStringLiteral(
                                    "%1 from the settings is not a region of %2; choose the "
                                    "regions again or add it to that file.")
                             .arg(name, region_file);
                     });
    }
    // The overflow count is printed once, after ports and regions, so their unused names share the
    // three-line cap.
    unused.finish();
    if (s.values) {
        // Entries are enabled before filling. apply_switch runs last and disables them again when
        // the switch is On and the content file is accepted.
        window.writing().set_value_entries_enabled(true);
        fill_values(window.writing(), *s.values);
    }
    apply_switch(window, workspace, s, settings_path);
}

}  // namespace

void save_config(MainWindow& window, const Workspace& workspace) {
    const QString path = window.services().save_file_dialog(
        &window, QStringLiteral("Text Document"), QStringLiteral("txt"));
    if (path.isEmpty()) {
        return;
    }
    // Refusing here keeps the settings text from overwriting the region file in use.
    if (same_file(path, workspace.id_file)) {
        window.append_line(QStringLiteral("Could not save %1: it is the region file in use.")
                               .arg(file_name_of(path)));
        return;
    }
    QString error;
    // The settings file is written first; a failure stops before any companion is made.
    if (!save_file_bytes(path, format_settings(window_choices(window, workspace)), &error)) {
        window.append_line(QStringLiteral("Could not save %1: %2").arg(file_name_of(path), error));
        return;
    }
    const QString companion = companion_name(path);
    const QString saved = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Saved again under the name it was loaded from: the region file in use
    // is the companion already and stays as it is.
    if (same_file(companion, workspace.id_file)) {
        window.append_line(
            QStringLiteral("Saved the settings in %1; the region file beside it, %2, is the one "
                           "in use.")
                .arg(saved, file_name_of(companion)));
        return;
    }
    // If copying the region file in use to the companion fails, the settings file already saved is
    // left in place.
    const QString problem = copy_region_file(workspace.id_file, companion);
    if (!problem.isEmpty()) {
        window.append_line(QStringLiteral("Could not make the region file %1 beside %2: %3")
                               .arg(file_name_of(companion), file_name_of(path), problem));
        return;
    }
    window.append_line(QStringLiteral("Saved the settings in %1 and the region file beside it "
                                      "in %2.")
                           .arg(saved, file_name_of(companion)));
}

void load_config(MainWindow& window, Workspace& workspace) {
    // An empty type and suffix make the dialog offer every file.
    const QString path = window.services().open_file_dialog(&window, QString(), QString());
    if (path.isEmpty()) {
        return;
    }
    const QString companion = companion_name(path);
    bool missing = false;
    // Both files are checked before returning, so a missing settings file and a missing companion
    // each get a line.
    for (const QString& file : {path, companion}) {
        if (file_in_path(file)) {
            window.append_line(QStringLiteral("Could not find %1").arg(file_name_of(file)));
            missing = true;
        }
    }
    if (missing) {
        return;
    }
    // The companion becomes the region file in use: it must be one.
    if (!QFileInfo(companion).isFile()) {
        window.append_line(
            QStringLiteral("Could not read %1: not a regular file").arg(file_name_of(companion)));
        return;
    }
    QFile settings(path);
    if (!QFileInfo(path).isFile() || !settings.open(QIODevice::ReadOnly)) {
        // The reason tells a path that is not a regular file apart from one that could not be
        // opened.
        const QString reason = QFileInfo(path).isFile() ? settings.errorString()
                                                        : QStringLiteral("not a regular file");
        window.append_line(QStringLiteral("Could not read %1: %2").arg(file_name_of(path), reason));
        return;
    }
    const QByteArray bytes = settings.readAll();
    settings.close();
    // Bytes that fail the text check stop the load before anything is parsed.
    const QString not_text = settings_text_problem(bytes);
    if (!not_text.isEmpty()) {
        window.append_line(
            QStringLiteral("Could not read %1: %2").arg(file_name_of(path), not_text));
        return;
    }
    const LoadedSettings loaded = parse_settings(bytes);

    // The workspace and the window change only here, after every check has passed. id_file names
    // the companion before erase and apply run.
    workspace.id_file = companion;
    erase(window, workspace);
    apply(window, workspace, loaded, path);
}
