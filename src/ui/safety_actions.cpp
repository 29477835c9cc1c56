/*
 * Carries out the Tools and View entries that guard a coordinator swap, and reads back the choices
 * they keep. Stored choices go through the Services preference seams under two keys; when those
 * seams are unset, the choices fall back to their defaults and nothing is stored. Verify After
 * Writing lives on the menu entry's check: restore_safety_choices sets it from the stored value
 * and verify_toggled stores each change.
 */
#include "ui/safety_actions.h"

#include <QAction>
#include <QFileInfo>

#include "files/content_backup.h"
#include "files/workspace.h"
#include "operations/compare_with_device.h"
#include "operations/frame_counter.h"
#include "operations/port_access.h"
#include "ui/applications_panel.h"
#include "ui/compare_window.h"
#include "ui/device_tool_actions.h"
#include "ui/item_list.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/operation_guard.h"
#include "ui/ports_panel.h"

namespace {

const QString kVerifyKey = QStringLiteral("verify_after_writing");
const QString kMarginKey = QStringLiteral("frame_counter_margin");
constexpr int kLargestMargin = 100000000;

// Returns the fallback whenever the window's services have no preference function.
QVariant preference(const MainWindow& window, const QString& key, const QVariant& fallback) {
    const Services& s = window.services();
    return s.preference ? s.preference(key, fallback) : fallback;
}

}  // namespace

void compare_action(MainWindow& window, Workspace& workspace) {
    const QString port = chosen_port(window);
    if (port.isEmpty()) {
        return;
    }
    const Services& s = window.services();
    const PortAccess access = port_access(s);
    Comparison c;
    {
        // The guard lives only for the comparison and is released before any result window opens.
        OperationGuard busy(window);
        c = compare_with_device(window, access, port, workspace.content_file,
                                workspace.multi_page_keywords);
    }
    // A comparison that did not finish, or that found no differences, opens no window.
    if (c.done && !c.differences.isEmpty()) {
        auto* shown = new CompareWindow(
            port_as_named(s.platform, port, access.device_path ? access.device_path(port) : port),
            c.differences, &window);
        shown->show();
    }
}

void verify_toggled(MainWindow& window, bool on) {
    if (window.services().set_preference) {
        window.services().set_preference(kVerifyKey, on);
    }
}

void frame_counter_margin_action(MainWindow& window) {
    const Services& s = window.services();
    if (!s.ask_number) {
        return;
    }
    const std::optional<int> margin =
        s.ask_number(&window, QStringLiteral("Frame Counter Margin"),
                     QStringLiteral("Raise network frame counters by (0 leaves them as read):"),
                     static_cast<int>(frame_counter_margin(window)), 0, kLargestMargin);
    if (!margin) {
        return;
    }
    if (s.set_preference) {
        s.set_preference(kMarginKey, *margin);
    }
    window.append_line(
        QStringLiteral("Frame counters will be raised by %1 when written.").arg(*margin));
}

void open_backups(MainWindow& window, const Workspace& workspace) {
    const QString folder = backups_folder(workspace.content_file);
    if (!QFileInfo(folder).isDir()) {
        window.append_line(
            QStringLiteral("No backups yet: %1 is made when a read first replaces the content "
                           "file.")
                .arg(folder));
        return;
    }
    if (!window.services().open_with_default_app(folder)) {
        window.append_line(QStringLiteral("Could not open %1").arg(folder));
    }
}

bool verify_after_writing(MainWindow& window) {
    const QAction* a = window.menus().action(MenuBar::Entry::VerifyAfterWriting);
    // Without the menu entry, writes are verified.
    return a == nullptr || a->isChecked();
}

unsigned frame_counter_margin(const MainWindow& window) {
    bool ok = false;
    const int margin =
        preference(window, kMarginKey, static_cast<int>(kDefaultFrameCounterMargin)).toInt(&ok);
    // A stored value that is not an integer, or that is negative, yields the default; for example,
    // a stored -5 gives kDefaultFrameCounterMargin.
    return ok && margin >= 0 ? static_cast<unsigned>(margin) : kDefaultFrameCounterMargin;
}

void restore_safety_choices(MainWindow& window) {
    if (QAction* a = window.menus().action(MenuBar::Entry::VerifyAfterWriting)) {
        // Without a stored choice, the entry is checked.
        a->setChecked(preference(window, kVerifyKey, true).toBool());
    }
}
