#pragma once

#include <QMenuBar>
#include <map>

class QAction;
class QMenu;

// The window's menu bar: File, View, Tools and Help. Handlers are wired to
// its entries by name; no code needs to reach into the menus themselves.
class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    enum class Entry {
        // File
        ClearRefresh,
        Start,
        Exit,
        // View
        ReadFile,
        ExportOutputLog,
        Backups,
        // Tools
        ScanForDevices,
        FormNetwork,
        Reset,
        ConfigureContent,
        SaveSettings,
        LoadSettings,
        CompareWithDevice,
        VerifyAfterWriting,  // checkable
        FrameCounterMargin,
        // Help
        About,
        Resources,
        Software,
        HowToUse,
        NvmRegions,
    };

    // Start, Read File, Form Network and Reset start disabled. Without
    // `with_nvm_regions` the Help menu has no "NVM Regions" entry.
    explicit MenuBar(bool with_nvm_regions, QWidget* parent = nullptr);

    // The entry's action, for connecting a handler to its `triggered`, or
    // nullptr for an entry the menu bar was built without.
    QAction* action(Entry entry) const;

    bool is_enabled(Entry entry) const;
    // A disabled entry cannot be chosen. No effect on an absent entry.
    void set_enabled(Entry entry, bool enabled);

private:
    QMenu* add_menu(const QString& title);
    void add_entry(QMenu* menu, Entry entry, const QString& label, bool enabled = true);

    std::map<Entry, QAction*> entries_;
};
