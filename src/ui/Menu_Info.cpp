/*
 * Builds the window's menu bar and keeps each menu on the window so other code can find its
 * entries again by label or by position. Every entry is made by add_entry, and an entry given no
 * operation is added but not connected, so triggering it does nothing. Clear/Refresh runs erase,
 * Start runs start_option and Exit closes the window. Start, Read File, Form Network and Reset
 * begin disabled, and other code enables them later. The Help menu's last entry depends on a check
 * of the descriptions file.
 */
#include "ui/Menu_Info.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/main_window.h"
#include "files/File_Check.h"
#include "files/global_vars.h"
#include "files/text_lines.h"
#include "operations/Start_Callback.h"
#include "ui/Program_Callbacks.h"

namespace {

// Each menu is parented to the menu bar, so it is deleted along with the bar; its accessible name
// repeats the title for screen readers.
QMenu* new_menu(MainWindow& window, const QString& title) {
    auto* menu = new QMenu(title, window.menu_bar);
    menu->setTearOffEnabled(false);
    menu->setAccessibleName(title);
    return menu;
}

// Adds an entry that runs `operation` with the window, or nothing yet when the
// operation is not part of the tool so far.
QAction* add_entry(MainWindow& window, QMenu* menu, const QString& label,
                   void (*operation)(MainWindow&) = nullptr) {
    QAction* action = menu->addAction(label);
    if (operation != nullptr) {
        // The window is the context object, so the connection is dropped when the window is
        // destroyed; the lambda holds the window by reference and copies the function pointer.
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, operation] { operation(window); });
    }
    return action;
}

}  // namespace

void menu_settings(MainWindow& window) {
    window.menu_bar = new QMenuBar(&window);

    window.file_menu = new_menu(window, QStringLiteral("File"));
    add_entry(window, window.file_menu, QStringLiteral("Clear/Refresh"), erase);
    // Start must stay the second File entry, because feature_action looks it up by index 1 rather
    // than by label.
    add_entry(window, window.file_menu, QStringLiteral("Start"), start_option)->setEnabled(false);
    window.file_menu->addSeparator();
    // Exit gets no operation here because closing is a member call; it is connected on the next
    // line instead.
    QAction* exit = add_entry(window, window.file_menu, QStringLiteral("Exit"));
    QObject::connect(exit, &QAction::triggered, &window, [&window] { window.close(); });
    window.menu_bar->addMenu(window.file_menu);

    window.view_menu = new_menu(window, QStringLiteral("View"));
    // erase disables Read File again by its label, so the label text must match there.
    add_entry(window, window.view_menu, QStringLiteral("Read File"))->setEnabled(false);
    add_entry(window, window.view_menu, QStringLiteral("Export Output Log"));
    window.menu_bar->addMenu(window.view_menu);

    window.tools_menu = new_menu(window, QStringLiteral("Tools"));
    add_entry(window, window.tools_menu, QStringLiteral("Scan for Devices"));
    // feature_action finds Form Network and Reset by label and enables them only when the second
    // port list has items.
    add_entry(window, window.tools_menu, QStringLiteral("Form Network"))->setEnabled(false);
    add_entry(window, window.tools_menu, QStringLiteral("Reset"))->setEnabled(false);
    add_entry(window, window.tools_menu, QStringLiteral("Configure Content"));
    add_entry(window, window.tools_menu, QStringLiteral("Save Settings"));
    add_entry(window, window.tools_menu, QStringLiteral("Load Settings"));
    window.menu_bar->addMenu(window.tools_menu);

    window.help_menu = new_menu(window, QStringLiteral("Help"));
    add_entry(window, window.help_menu, QStringLiteral("About"));
    add_entry(window, window.help_menu, QStringLiteral("Resources"));
    add_entry(window, window.help_menu, QStringLiteral("Software"));
    add_entry(window, window.help_menu, QStringLiteral("How to Use"));
    const QString descriptions = global_vars().descriptions_file;
    // NVM Regions is added only when file_in_path returns false; otherwise the log is cleared and
    // gets two lines naming the file.
    if (!file_in_path(descriptions)) {
        add_entry(window, window.help_menu, QStringLiteral("NVM Regions"));
    } else {
        // The log is cleared first, so these two lines are the only ones shown.
        window.clear_log();
        window.append_line_no_scroll(QStringLiteral("The file %1 was not found in the directory.")
                                         .arg(file_name_of(descriptions)));
        window.append_line_no_scroll(
            QStringLiteral("Please include this file and restart the program."));
    }
    window.menu_bar->addMenu(window.help_menu);

    window.setMenuBar(window.menu_bar);
}
