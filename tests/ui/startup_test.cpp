/*
 * Checks the main window as it stands right after start-up: its title, size, welcome log, mode
 * buttons, port and region lists, value entries, menus and output log. Each test prepares the data
 * files in the fixture's temporary folder, calls start() to build the window, and then finds
 * widgets by their accessible names through named<T>. Tests that start more than once call
 * app.reset() between runs so that each start builds a fresh window over the same files.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "ui/applications_panel.h"
#include "ui/menu_bar.h"
#include "ui/output_panel.h"
#include "ui/writing_panel.h"
#include "window_fixture.h"

namespace {

// Lists a menu's entries in order, with each separator written as "---", so that one comparison
// also checks where the separators stand.
QStringList labels(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        out.append(a->isSeparator() ? QStringLiteral("---") : a->text());
    }
    return out;
}

// Collects the texts of disabled entries only; separators are skipped whatever their enabled
// state.
QStringList disabled(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && !a->isEnabled()) {
            out.append(a->text());
        }
    }
    return out;
}

}  // namespace

// The ports are set before start() because the scripted scan returns this list, and the port lists
// are filled from it at start-up.
TEST_F(WindowTest, StartsWithTheWelcomeLinesAndEverythingWaitingForAMode) {
    ports = {"sim-source", "sim-target"};
    start();
    MainWindow& w = win();
    EXPECT_EQ(w.windowTitle(), "Tessarel ");
    EXPECT_EQ(w.centralWidget()->size(), QSize(875, 540));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // not resizable
    EXPECT_EQ(w.log_lines(), kWelcome);
    EXPECT_EQ(w.applications().mode(), Mode::None);
    // With no mode chosen, all three choices are unchecked but clickable, while both port lists
    // hold the scanned ports, disabled and with nothing selected.
    for (const char* name : {"Read from existing ZC", "Write to new ZC", "Clone Content"}) {
        EXPECT_FALSE(named<QRadioButton>(name)->isChecked()) << name;
        EXPECT_TRUE(named<QRadioButton>(name)->isEnabled()) << name;
    }
    for (const char* name : {"Read Port", "Write Port"}) {
        auto* list = named<SelectionList>(name);
        EXPECT_EQ(list->item_texts(), ports) << name;
        EXPECT_FALSE(list->isEnabled()) << name;
        EXPECT_TRUE(list->selected_indices().isEmpty()) << name;
    }
    EXPECT_FALSE(named<QPushButton>("Start Process")->isEnabled());
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), 0);
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isEnabled());
    EXPECT_FALSE(w.writing().write_from_file());
    EXPECT_FALSE(named<QLabel>("Uploaded")->isVisible());
}

// The file starts without a header line, and names may carry a leading or trailing "*": "A*" and
// "*D" show as "A" and "D", and the region list puts "All Regions" before the five names.
TEST_F(WindowTest, PanelsListRegionsAndOneValueEntryPerOsalItem) {
    write_file("config_nv_regions.txt",
               "A* : 0x0021\nB : 0x0042\nC : 0x0004 : 0x01 : 0x0000 : 3\nC_EXT : 0x0050\n"
               "*D : 0x0060\n");
    start();
    MainWindow& w = win();
    auto* regions = named<SelectionList>("Reading Settings");
    EXPECT_EQ(regions->item_texts(), (QStringList{"All Regions", "A", "B", "C", "C_EXT", "D"}));
    EXPECT_FALSE(regions->isEnabled());
    // C is a table, and C_EXT contains its name: neither gets an entry.
    QStringList labels;
    // entry_widgets pairs each label with the line edit that follows it among the children of
    // "Values to write".
    for (const auto& [label, entry] : entry_widgets()) {
        labels.append(label->text());
    }
    EXPECT_EQ(labels, (QStringList{"A", "B", "D"}));
    for (const auto& [label, entry] : entry_widgets()) {
        EXPECT_FALSE(label->isEnabled());
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_TRUE(entry->text().isEmpty());
        // Each entry's accessible name is its label's text, so a screen reader announces the entry
        // by its region name.
        EXPECT_EQ(entry->accessibleName(), label->text());
    }
    // The file had no header: the check put one in front of it.
    EXPECT_TRUE(read_file("config_nv_regions.txt").startsWith("NV Region:"));
    // Putting in the header writes nothing to the log.
    EXPECT_EQ(w.log_lines(), kWelcome);
}

TEST_F(WindowTest, FilesWithoutRegionsGiveEmptyPanels) {
    // Each case is run in a fresh window, built from the file as that case leaves it.
    struct Case {
        const char* name;
        const char* contents;  // nullptr: no file at all
    };
    for (const Case& c :
         {Case{"missing", nullptr}, Case{"only a header", "NV Region : Item ID\n"},
          Case{"header and blanks", "NV Region : Item ID : Sys ID : Sub ID : Entries\n \n\n"}}) {
        // A null content stands for no file at all, so the file is removed instead of written.
        if (c.contents == nullptr) {
            QFile::remove(path("config_nv_regions.txt"));
        } else {
            write_file("config_nv_regions.txt", c.contents);
        }
        start();
        EXPECT_TRUE(named<SelectionList>("Reading Settings")->item_texts().isEmpty()) << c.name;
        EXPECT_TRUE(entry_widgets().empty()) << c.name;
        EXPECT_EQ(win().log_lines(), kWelcome) << c.name;
        // Destroys the application so the next case's start() builds a new window; the files in
        // the folder stay.
        app.reset();
    }
}

TEST_F(WindowTest, AFailingRegionFileLeavesOnlyItsReport) {
    // B's Item ID has two hex digits where A's has four, so it fails the format check. The log
    // then holds only B's report: no welcome lines and no report for the "broken" line after it.
    write_file("config_nv_regions.txt", "A : 0x0021\nB : 0x21\nbroken\n");
    start();
    EXPECT_EQ(win().log_lines(), (QStringList{"The Item ID of B is not in the correct format."}));
    EXPECT_TRUE(named<SelectionList>("Reading Settings")->item_texts().isEmpty());
    EXPECT_TRUE(entry_widgets().empty());
}

TEST_F(WindowTest, MenusStandWithTheirEntriesAndStates) {
    start();
    MainWindow& w = win();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) {
        titles.append(a->text());
    }
    EXPECT_EQ(titles, (QStringList{"File", "View", "Tools", "Help"}));
    QMenu* file = menu("File");
    QMenu* view = menu("View");
    QMenu* tools = menu("Tools");
    QMenu* help = menu("Help");
    EXPECT_EQ(labels(file), (QStringList{"Clear/Refresh", "Start", "---", "Exit"}));
    EXPECT_EQ(labels(view), (QStringList{"Read File", "Export Output Log", "Backups"}));
    EXPECT_EQ(labels(tools),
              (QStringList{"Scan for Devices", "Form Network", "Reset", "Configure Content",
                           "Save Settings", "Load Settings", "---", "Compare with Device",
                           "Verify After Writing", "Frame Counter Margin…"}));
    EXPECT_EQ(labels(help),
              (QStringList{"About", "Resources", "Software", "How to Use", "NVM Regions"}));
    QStringList all_disabled = disabled(file) + disabled(view) + disabled(tools) + disabled(help);
    // At start-up only these four entries are disabled; every other entry in the four menus is
    // enabled.
    EXPECT_EQ(all_disabled, (QStringList{"Start", "Read File", "Form Network", "Reset"}));
    // Position 1 counts from 0 and includes separators, so Start is the second entry in File.
    EXPECT_EQ(menu_entry_at(file, 1), menu_entry(file, "Start"));
    for (QMenu* m : {file, view, tools, help}) {
        EXPECT_FALSE(m->isTearOffEnabled());
    }

    // Each named entry is the one with its label, in its menu.
    using E = MenuBar::Entry;
    // Pairs each MenuBar entry with the action found by its label. The loop checks that MenuBar
    // hands back that same action and reports the same enabled state.
    const std::pair<E, QAction*> entries[] = {
        {E::ClearRefresh, menu_entry(file, "Clear/Refresh")},
        {E::Start, menu_entry(file, "Start")},
        {E::Exit, menu_entry(file, "Exit")},
        {E::ReadFile, menu_entry(view, "Read File")},
        {E::ExportOutputLog, menu_entry(view, "Export Output Log")},
        {E::ScanForDevices, menu_entry(tools, "Scan for Devices")},
        {E::FormNetwork, menu_entry(tools, "Form Network")},
        {E::Reset, menu_entry(tools, "Reset")},
        {E::ConfigureContent, menu_entry(tools, "Configure Content")},
        {E::SaveSettings, menu_entry(tools, "Save Settings")},
        {E::LoadSettings, menu_entry(tools, "Load Settings")},
        {E::CompareWithDevice, menu_entry(tools, "Compare with Device")},
        {E::VerifyAfterWriting, menu_entry(tools, "Verify After Writing")},
        {E::FrameCounterMargin, menu_entry(tools, "Frame Counter Margin…")},
        {E::Backups, menu_entry(view, "Backups")},
        {E::About, menu_entry(help, "About")},
        {E::Resources, menu_entry(help, "Resources")},
        {E::Software, menu_entry(help, "Software")},
        {E::HowToUse, menu_entry(help, "How to Use")},
        {E::NvmRegions, menu_entry(help, "NVM Regions")},
    };
    for (const auto& [entry, action] : entries) {
        // Stops the test here if a label is missing, before action->text() is called on a null
        // pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(w.menus().action(entry), action) << action->text().toStdString();
        EXPECT_EQ(w.menus().is_enabled(entry), action->isEnabled()) << action->text().toStdString();
    }

    // A description file removed after start-up leaves the entry in place.
    QFile::remove(path("NV_Descriptions.txt"));
    EXPECT_NE(menu_entry(help, "NVM Regions"), nullptr);

    // Exit closes the window.
    menu_entry(file, "Exit")->trigger();
    // Triggering Exit hides the window.
    EXPECT_FALSE(w.isVisible());
}

// The region file below would log its own format report, but only the two missing-file lines
// appear, so the description check is reported in place of everything else.
TEST_F(WindowTest, MissingDescriptionFileIsReportedInsteadOfEverythingElse) {
    QFile::remove(path("NV_Descriptions.txt"));
    write_file("config_nv_regions.txt", "A : 0x21\n");  // fails its check too
    start();
    EXPECT_EQ(win().log_lines(),
              (QStringList{"The file NV_Descriptions.txt was not found in the directory.",
                           "Please include this file and restart the program."}));
    // Without the description file the Help menu has four entries: NVM Regions is neither added
    // nor known to MenuBar.
    EXPECT_EQ(menu("Help")->actions().size(), 4);
    EXPECT_EQ(menu_entry(menu("Help"), "NVM Regions"), nullptr);
    EXPECT_EQ(win().menus().action(MenuBar::Entry::NvmRegions), nullptr);
}

TEST_F(WindowTest, OutputLogNeverKeepsASelectionAndScrollsToItsEnd) {
    start();
    auto* log = named<LogView>("Output Log");
    for (int i = 0; i < 20; ++i) {
        win().append_line(QStringLiteral("line %1").arg(i));
    }
    // The log's scroll bar takes the lines in at the next turn of the event
    // loop and shows at the one after.
    settle();
    settle();
    // The viewport is grabbed before the click and compared after it: an identical image means the
    // click drew no selection.
    const QImage before = log->viewport()->grab().toImage();
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {},
                      QPoint(20, log->viewport()->height() - 5));
    settle();
    EXPECT_EQ(log->viewport()->grab().toImage(), before) << "a click marks nothing";
    EXPECT_FALSE(log->hasFocus());
    EXPECT_EQ(log->last_line_in_view(), log->count() - 1) << "last line not in view";

    // bar_update(250) fills the bar to its maximum, and a following bar_update(50) leaves the
    // value at 500.
    win().bar_update(250);
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), named<QProgressBar>("Progress")->maximum());
    win().bar_update(50);
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), 500);
}

// On macOS the central area is 872 by 520 instead of 875 by 540, and each side panel has a fixed
// size.
TEST_F(WindowTest, MacOsUsesItsOwnWindowSizeAndFixedSidePanels) {
    start(Platform::MacOS);
    EXPECT_EQ(win().centralWidget()->size(), QSize(872, 520));
    EXPECT_EQ(named<QFrame>("Applications panel")->size(), QSize(175, 105));
    EXPECT_EQ(named<QFrame>("Ports panel")->size(), QSize(175, 250));
    EXPECT_EQ(named<QFrame>("Reading Settings panel")->size(), QSize(302, 365));
    EXPECT_EQ(named<QFrame>("Writing Settings panel")->size(), QSize(365, 510));
}
