#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "window_fixture.h"

namespace {

QStringList labels(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        out.append(a->isSeparator() ? QStringLiteral("---") : a->text());
    }
    return out;
}

QStringList disabled(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && !a->isEnabled()) {
            out.append(a->text());
        }
    }
    return out;
}

QStringList entry_labels(MainWindow& w) {
    QStringList out;
    for (const auto& [label, entry] : w.value_entries()) {
        out.append(label->text());
    }
    return out;
}

}  // namespace

TEST_F(WindowTest, StartsWithTheWelcomeLinesAndEverythingWaitingForAMode) {
    ports = {"sim-source", "sim-target"};
    start();
    MainWindow& w = win();
    EXPECT_EQ(w.windowTitle(), "Tessarel ");
    EXPECT_EQ(w.centralWidget()->size(), QSize(875, 540));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());  // not resizable
    EXPECT_EQ(w.log_lines(), kWelcome);
    EXPECT_EQ(w.v, 0);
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
    EXPECT_EQ(w.w, "0");
    EXPECT_FALSE(named<QLabel>("Uploaded")->isVisible());
}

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
    EXPECT_EQ(entry_labels(w), (QStringList{"A", "B", "D"}));
    for (const auto& [label, entry] : w.value_entries()) {
        EXPECT_FALSE(label->isEnabled());
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_TRUE(entry->text().isEmpty());
        EXPECT_EQ(entry->accessibleName(), label->text());
    }
    // The file had no header: the check put one in front of it.
    EXPECT_TRUE(read_file("config_nv_regions.txt").startsWith("NV Region:"));
    EXPECT_EQ(w.log_lines(), kWelcome);
}

TEST_F(WindowTest, FilesWithoutRegionsGiveEmptyPanels) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: no file at all
    };
    for (const Case& c :
         {Case{"missing", nullptr}, Case{"only a header", "NV Region : Item ID\n"},
          Case{"header and blanks", "NV Region : Item ID : Sys ID : Sub ID : Entries\n \n\n"}}) {
        if (c.contents == nullptr) {
            QFile::remove(path("config_nv_regions.txt"));
        } else {
            write_file("config_nv_regions.txt", c.contents);
        }
        start();
        EXPECT_TRUE(named<SelectionList>("Reading Settings")->item_texts().isEmpty()) << c.name;
        EXPECT_TRUE(win().value_entries().empty()) << c.name;
        EXPECT_EQ(win().log_lines(), kWelcome) << c.name;
        app.reset();
    }
}

TEST_F(WindowTest, AFailingRegionFileLeavesOnlyItsReport) {
    write_file("config_nv_regions.txt", "A : 0x0021\nB : 0x21\nbroken\n");
    start();
    EXPECT_EQ(win().log_lines(), (QStringList{"The Item ID of B is not in the correct format."}));
    EXPECT_TRUE(named<SelectionList>("Reading Settings")->item_texts().isEmpty());
    EXPECT_TRUE(win().value_entries().empty());
}

TEST_F(WindowTest, MenusStandWithTheirEntriesAndStates) {
    start();
    MainWindow& w = win();
    QStringList titles;
    for (QAction* a : w.menuBar()->actions()) {
        titles.append(a->text());
    }
    EXPECT_EQ(titles, (QStringList{"File", "View", "Tools", "Help"}));
    EXPECT_EQ(labels(w.file_menu), (QStringList{"Clear/Refresh", "Start", "---", "Exit"}));
    EXPECT_EQ(labels(w.view_menu), (QStringList{"Read File", "Export Output Log"}));
    EXPECT_EQ(labels(w.tools_menu),
              (QStringList{"Scan for Devices", "Form Network", "Reset", "Configure Content",
                           "Save Settings", "Load Settings"}));
    EXPECT_EQ(labels(w.help_menu),
              (QStringList{"About", "Resources", "Software", "How to Use", "NVM Regions"}));
    QStringList all_disabled = disabled(w.file_menu) + disabled(w.view_menu) +
                               disabled(w.tools_menu) + disabled(w.help_menu);
    EXPECT_EQ(all_disabled, (QStringList{"Start", "Read File", "Form Network", "Reset"}));
    EXPECT_EQ(menu_entry_at(w.file_menu, 1), menu_entry(w.file_menu, "Start"));
    for (QMenu* m : {w.file_menu, w.view_menu, w.tools_menu, w.help_menu}) {
        EXPECT_FALSE(m->isTearOffEnabled());
    }

    // A description file removed after start-up leaves the entry in place.
    QFile::remove(path("NV_Descriptions.txt"));
    EXPECT_NE(menu_entry(w.help_menu, "NVM Regions"), nullptr);

    // Exit closes the window.
    menu_entry(w.file_menu, "Exit")->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowTest, MissingDescriptionFileIsReportedInsteadOfEverythingElse) {
    QFile::remove(path("NV_Descriptions.txt"));
    write_file("config_nv_regions.txt", "A : 0x21\n");  // fails its check too
    start();
    EXPECT_EQ(win().log_lines(),
              (QStringList{"The file NV_Descriptions.txt was not found in the directory.",
                           "Please include this file and restart the program."}));
    EXPECT_EQ(win().help_menu->actions().size(), 4);
    EXPECT_EQ(menu_entry(win().help_menu, "NVM Regions"), nullptr);
}

TEST_F(WindowTest, OutputLogNeverKeepsASelectionAndScrollsToItsEnd) {
    start();
    auto* log = named<QListWidget>("Output Log");
    for (int i = 0; i < 20; ++i) {
        win().append_line(QStringLiteral("line %1").arg(i));
    }
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {},
                      log->visualItemRect(log->item(log->count() - 1)).center());
    EXPECT_TRUE(log->selectedItems().isEmpty());
    const QRect last = log->visualItemRect(log->item(log->count() - 1));
    EXPECT_TRUE(log->viewport()->rect().contains(last)) << "last line not in view";

    win().bar_update(250);
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), named<QProgressBar>("Progress")->maximum());
    win().bar_update(50);
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), 500);
}

TEST_F(WindowTest, MacOsUsesItsOwnWindowSizeAndFixedSidePanels) {
    start(Platform::MacOS);
    EXPECT_EQ(win().centralWidget()->size(), QSize(872, 520));
    EXPECT_EQ(win().fr->size(), QSize(175, 105));
    EXPECT_EQ(win().fr_ports->size(), QSize(175, 250));
    EXPECT_EQ(win().fr_read_main->size(), QSize(302, 365));
    EXPECT_EQ(win().fr_write->size(), QSize(365, 510));
}
