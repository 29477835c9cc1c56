/*
 * Builds the window's four menus and records each action under its Entry in entries_, so callers
 * reach actions by Entry alone. Lookups through action(), is_enabled() and set_enabled() all go
 * through that map and treat an entry that was never added as absent rather than failing.
 */
#include "ui/menu_bar.h"

#include <QAction>
#include <QMenu>

MenuBar::MenuBar(bool with_nvm_regions, QWidget* parent) : QMenuBar(parent) {
    QMenu* file = add_menu(QStringLiteral("File"));
    add_entry(file, Entry::ClearRefresh, QStringLiteral("Clear/Refresh"));
    add_entry(file, Entry::Start, QStringLiteral("Start"), false);
    file->addSeparator();
    add_entry(file, Entry::Exit, QStringLiteral("Exit"));

    QMenu* view = add_menu(QStringLiteral("View"));
    add_entry(view, Entry::ReadFile, QStringLiteral("Read File"), false);
    add_entry(view, Entry::ExportOutputLog, QStringLiteral("Export Output Log"));
    add_entry(view, Entry::Backups, QStringLiteral("Backups"));

    QMenu* tools = add_menu(QStringLiteral("Tools"));
    add_entry(tools, Entry::ScanForDevices, QStringLiteral("Scan for Devices"));
    add_entry(tools, Entry::FormNetwork, QStringLiteral("Form Network"), false);
    add_entry(tools, Entry::Reset, QStringLiteral("Reset"), false);
    add_entry(tools, Entry::ConfigureContent, QStringLiteral("Configure Content"));
    add_entry(tools, Entry::SaveSettings, QStringLiteral("Save Settings"));
    add_entry(tools, Entry::LoadSettings, QStringLiteral("Load Settings"));
    tools->addSeparator();
    add_entry(tools, Entry::CompareWithDevice, QStringLiteral("Compare with Device"));
    add_entry(tools, Entry::VerifyAfterWriting, QStringLiteral("Verify After Writing"));
    // This lookup works only because add_entry has just stored the action; the entry is made
    // checkable and starts ticked.
    action(Entry::VerifyAfterWriting)->setCheckable(true);
    action(Entry::VerifyAfterWriting)->setChecked(true);
    add_entry(tools, Entry::FrameCounterMargin, QStringLiteral("Frame Counter Margin…"));

    QMenu* help = add_menu(QStringLiteral("Help"));
    add_entry(help, Entry::About, QStringLiteral("About"));
    add_entry(help, Entry::Resources, QStringLiteral("Resources"));
    add_entry(help, Entry::Software, QStringLiteral("Software"));
    add_entry(help, Entry::HowToUse, QStringLiteral("How to Use"));
    // Without the flag no NvmRegions action exists, so action() returns nullptr for it and
    // set_enabled() does nothing.
    if (with_nvm_regions) {
        add_entry(help, Entry::NvmRegions, QStringLiteral("NVM Regions"));
    }
}

QMenu* MenuBar::add_menu(const QString& title) {
    // The menu is parented to the bar, which therefore owns and deletes it and, through it, its
    // actions.
    auto* menu = new QMenu(title, this);
    menu->setTearOffEnabled(false);
    menu->setAccessibleName(title);
    addMenu(menu);
    return menu;
}

void MenuBar::add_entry(QMenu* menu, Entry entry, const QString& label, bool enabled) {
    QAction* action = menu->addAction(label);
    action->setEnabled(enabled);
    // Adding the same entry twice would keep only the later action in the map, leaving the earlier
    // one reachable only through its menu.
    entries_[entry] = action;
}

QAction* MenuBar::action(Entry entry) const {
    const auto it = entries_.find(entry);
    return it != entries_.end() ? it->second : nullptr;
}

bool MenuBar::is_enabled(Entry entry) const {
    const QAction* a = action(entry);
    // An absent entry reports disabled.
    return a != nullptr && a->isEnabled();
}

void MenuBar::set_enabled(Entry entry, bool enabled) {
    if (QAction* a = action(entry)) {
        a->setEnabled(enabled);
    }
}
