/*
 * Checks, through the main window, what each mode radio button sets up: which port and region
 * lists, entries, switch and Tools menu entries are enabled, and the hint lines the log is left
 * holding. Each test sets `ports` and any files, calls start() to build the window, then drives it
 * with choose_mode, click and menu triggers. The region list is filled from config_nv_regions.txt,
 * where a trailing "*" preselects a row in Clone Content. Table-driven tests call app.reset()
 * after each case, so the next start() builds a new window. Other tests cover the Write From a
 * File switch with its "Uploaded" marker, and Clear/Refresh.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "ui/applications_panel.h"
#include "ui/mode_setup.h"
#include "ui/writing_panel.h"
#include "window_fixture.h"

namespace {

// Compared whole against log_lines(), so every character, including the leading "* " and the
// indented continuation line, must match the window's text.
const QStringList kReadHints = {
    "Select a port and the content to read",
    "Press [Start Process] to begin once all selections have been made."};
const QStringList kWriteHints = {
    "* If this is the first time writing to a new ZC then start the network before",
    "  performing the procedure.", "To start the network go to Tools -> Form Network"};
const QStringList kCloneHints = {
    "* If this is the first time writing to the new ZC then start the network before",
    "  performing the cloning procedure.", "To start the network go to Tools -> Form Network"};
// The singular form is expected for Read and Write, which each use one port; Clone Content, which
// uses two, expects the plural kNoDevices.
const QString kNoDevice =
    "No devices detected. Please connect device and go to Tools -> Scan for Devices.";
const QString kNoDevices =
    "No devices detected. Please connect devices and go to Tools -> Scan for Devices.";

using EntryWidgets = std::vector<std::pair<QLabel*, QLineEdit*>>;

// Returns true for an empty vector. Otherwise it needs every label and every entry enabled, so a
// single disabled widget makes it false.
bool entries_enabled(const EntryWidgets& entries) {
    bool all = true;
    for (const auto& [label, entry] : entries) {
        all = all && label->isEnabled() && entry->isEnabled();
    }
    return all;
}

// Also true for an empty vector, so an empty entry list passes both this check and
// entries_enabled.
bool entries_disabled(const EntryWidgets& entries) {
    bool none = true;
    for (const auto& [label, entry] : entries) {
        none = none && !label->isEnabled() && !entry->isEnabled();
    }
    return none;
}

}  // namespace

TEST_F(WindowTest, EachModeSetsUpListsSwitchEntriesAndHints) {
    struct Case {
        const char* radio;
        bool with_ports;
        bool read_port, write_port, regions, switch_on, entries;
        QStringList log;
    };
    // The last three rows repeat the first three without ports: the lists enable the same way, but
    // the Tools entries stay disabled and the log holds only the no-device line.
    const Case cases[] = {
        {"Read from existing ZC", true, true, false, true, false, false, kReadHints},
        {"Write to new ZC", true, false, true, false, true, true, kWriteHints},
        {"Clone Content", true, true, true, true, false, false, kCloneHints},
        {"Read from existing ZC", false, true, false, true, false, false, {kNoDevice}},
        {"Write to new ZC", false, false, true, false, true, true, {kNoDevice}},
        {"Clone Content", false, true, true, true, false, false, {kNoDevices}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radio) + (c.with_ports ? " with ports" : " without ports"));
        // Set before start() so the window built for this case sees two ports or none.
        ports = c.with_ports ? QStringList{"sim-a", "sim-b"} : QStringList{};
        start();
        MainWindow& w = win();
        choose_mode(c.radio);
        // Start stays enabled in every case, even with no devices detected.
        EXPECT_TRUE(named<QPushButton>("Start Process")->isEnabled());
        EXPECT_TRUE(menu_entry(menu("File"), "Start")->isEnabled());
        EXPECT_EQ(named<SelectionList>("Read Port")->isEnabled(), c.read_port);
        EXPECT_EQ(named<SelectionList>("Write Port")->isEnabled(), c.write_port);
        // A mode choice leaves Read Port with no selection, whether or not the list is enabled.
        EXPECT_TRUE(named<SelectionList>("Read Port")->selected_indices().isEmpty());
        EXPECT_EQ(named<SelectionList>("Reading Settings")->isEnabled(), c.regions);
        EXPECT_EQ(named<QCheckBox>("Write From a File")->isEnabled(), c.switch_on);
        // A mix of enabled and disabled entry widgets fails both helpers, so this needs all six
        // cases to be uniformly on or off.
        EXPECT_EQ(c.entries ? entries_enabled(entry_widgets()) : entries_disabled(entry_widgets()),
                  true);
        EXPECT_EQ(menu_entry(menu("Tools"), "Form Network")->isEnabled(), c.with_ports);
        EXPECT_EQ(menu_entry(menu("Tools"), "Reset")->isEnabled(), c.with_ports);
        EXPECT_EQ(w.log_lines(), c.log);
        // The region names are checked only where the list is enabled. "All Regions" comes first,
        // then each region in file order.
        if (c.regions) {
            EXPECT_EQ(named<SelectionList>("Reading Settings")->item_texts(),
                      (QStringList{"All Regions", "A", "B", "C", "C_EXT"}));
        }
        // Tears down the window so the next case's start() uses its own port list.
        app.reset();
    }
}

TEST_F(WindowTest, CloneContentPreselectsMarkedRegionsAndWriteKeepsThemHidden) {
    // The header line is not listed. Rows A*, C* and B* have a trailing mark; *D has a leading one
    // and is not preselected.
    write_file("config_nv_regions.txt",
               "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
               "A* : 0x0021\nB : 0x0042\n*D : 0x0060\nC* : 0x0004 : 0x01 : 0x0000 : 3\n"
               "B* : 0x0043\n");
    ports = {"sim-a"};
    start();
    auto* regions = named<SelectionList>("Reading Settings");
    // A leading "*" is not shown, after start-up or a mode change: the
    // reading flows look the region up by its name without marks.
    EXPECT_EQ(regions->item_texts(), (QStringList{"All Regions", "A", "B", "D", "C", "B"}));
    choose_mode("Clone Content");
    // Clone Content relists the same rows, the two B rows included.
    EXPECT_EQ(regions->item_texts(), (QStringList{"All Regions", "A", "B", "D", "C", "B"}));
    // Marked A, C and B are selected in that order, each made active in turn;
    // of the two rows named B the first is taken.
    EXPECT_EQ(regions->selected_indices(), (QList<int>{1, 2, 4}));
    // Marks are handled in file order: A gives 1, C gives 4, and the second B* resolves to row 2,
    // the first B. So 2 is active last, while selected_indices reads back in ascending order.
    EXPECT_EQ(regions->active_index(), 2);
    EXPECT_TRUE(regions->selection_shown());

    choose_mode("Write to new ZC");
    // The list keeps its selection while disabled but no longer shows it.
    EXPECT_FALSE(regions->isEnabled());
    EXPECT_EQ(regions->item_texts(), (QStringList{"All Regions", "A", "B", "D", "C", "B"}));
    EXPECT_EQ(regions->selected_indices(), (QList<int>{1, 2, 4}));
    EXPECT_FALSE(regions->selection_shown());
    // Only the write hints remain: the clone hints from the previous mode change are no longer in
    // the log.
    EXPECT_EQ(win().log_lines(), kWriteHints);
}

TEST_F(WindowTest, ADisabledPortListKeepsItsSelectionUntilAModeShowsItAgain) {
    ports = {"sim-a", "sim-b"};
    start();
    choose_mode("Clone Content");
    auto* write_port = named<SelectionList>("Write Port");
    // Row 1 is "sim-b". Clicking it both selects it and makes it active.
    click_item(write_port, 1);
    EXPECT_EQ(write_port->selected_indices(), (QList<int>{1}));
    EXPECT_EQ(write_port->active_index(), 1);

    // A run disables the list with its selection (as after a clone whose read
    // failed); a mode change and Clear/Refresh leave that selection alone.
    write_port->setEnabled(false);
    choose_mode("Read from existing ZC");
    EXPECT_FALSE(write_port->isEnabled());
    EXPECT_EQ(write_port->selected_indices(), (QList<int>{1}));
    EXPECT_FALSE(write_port->selection_shown());

    // After erase the disabled list still holds index 1, and its item names are still the
    // fixture's ports.
    erase(win(), workspace());
    EXPECT_EQ(write_port->selected_indices(), (QList<int>{1}));
    EXPECT_EQ(write_port->item_texts(), ports);

    choose_mode("Clone Content");
    // Clone Content enables the list again, and the kept selection is shown rather than cleared.
    EXPECT_TRUE(write_port->isEnabled());
    EXPECT_EQ(write_port->selected_indices(), (QList<int>{1}));
    EXPECT_TRUE(write_port->selection_shown());

    // The read-port list was enabled when Clone Content came again: cleared.
    auto* read_port = named<SelectionList>("Read Port");
    click_item(read_port, 0);
    // Clone Content is already the chosen mode here; choosing it again still reruns its set-up,
    // which empties the enabled read-port list.
    choose_mode("Clone Content");
    EXPECT_TRUE(read_port->selected_indices().isEmpty());
}

TEST_F(WindowTest, ClickingTheChosenModeAgainRunsItAgain) {
    ports = {"sim-a"};
    start();
    choose_mode("Read from existing ZC");
    // Clearing first means the hints checked below can only come from the second choice of the
    // same mode.
    win().clear_log();
    choose_mode("Read from existing ZC");
    EXPECT_TRUE(named<QRadioButton>("Read from existing ZC")->isChecked());
    EXPECT_EQ(win().applications().mode(), Mode::Read);
    EXPECT_EQ(win().log_lines(), kReadHints);
}

TEST_F(WindowTest, ModeChangeWithAMissingEmptyOrRegionlessFile) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: removed after start-up
        QStringList log;
    };
    // An empty file and a header-only file give different messages: "No Content to be read" versus
    // "No Content".
    const Case cases[] = {
        {"missing",
         nullptr,
         {"File config_nv_regions.txt was not found. Place file in directory and re-try."}},
        {"empty", "", {"No Content to be read in config_nv_regions.txt"}},
        {"header only", "NV Region : Item ID\n", {"No Content in config_nv_regions.txt"}},
        // A line edited since the check, with no ":", is passed over.
        {"line without separator",
         "NV Region : Item ID\njunk\n",
         {"No Content in config_nv_regions.txt"}},
        // So are rows with nothing after the ":".
        {"rows without a second field",
         "NV Region : Item ID\nA :\n B* :   \n",
         {"No Content in config_nv_regions.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ports = {"sim-a"};
        start();
        // The file is changed only after start(), so start-up succeeds and only the mode change
        // meets the bad file.
        if (c.contents == nullptr) {
            QFile::remove(path("config_nv_regions.txt"));
        } else {
            write_file("config_nv_regions.txt", c.contents);
        }
        choose_mode("Write to new ZC");
        EXPECT_EQ(win().log_lines(), c.log);
        // Start stays enabled even though the region file could not be used.
        EXPECT_TRUE(named<QPushButton>("Start Process")->isEnabled());
        EXPECT_TRUE(menu_entry(menu("File"), "Start")->isEnabled());
        // Nothing else changed: the lists are as start-up left them.
        EXPECT_FALSE(named<SelectionList>("Write Port")->isEnabled());
        EXPECT_FALSE(menu_entry(menu("Tools"), "Form Network")->isEnabled());
        app.reset();
    }
}

TEST_F(WindowTest, WriteFromAFileChoosesAContentFileOrLeavesEverythingOnCancel) {
    write_file("chosen.txt", "A : 0x0021 : 0x01 : 0a\n");
    ports = {"sim-a"};
    start();
    choose_mode("Write to new ZC");
    auto* sw = named<QCheckBox>("Write From a File");
    auto* marker = named<QLabel>("Uploaded");
    const QString before = workspace().content_file;

    dialog_answer = QString();  // cancelled
    click(sw);
    // The switch stays on after a cancelled dialog. The entries are disabled, the marker stays
    // hidden and content_file is unchanged.
    EXPECT_TRUE(win().writing().write_from_file());
    EXPECT_TRUE(entries_disabled(entry_widgets()));
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(workspace().content_file, before);
    // One dialog request per click that turns the switch on, each with the filter text "Text
    // Document|txt".
    EXPECT_EQ(dialog_requests, (QStringList{"Text Document|txt"}));

    click(sw);  // off again
    EXPECT_FALSE(win().writing().write_from_file());
    EXPECT_TRUE(entries_enabled(entry_widgets()));

    // A path to a file that does not exist is handled like a cancel: no marker, no new content
    // file.
    dialog_answer = path("no-such-file.txt");
    click(sw);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(workspace().content_file, before);
    // Turns the switch off so the next click turns it on again and opens the dialog.
    click(sw);

    dialog_answer = path("chosen.txt");
    click(sw);
    EXPECT_TRUE(win().writing().write_from_file());
    EXPECT_TRUE(marker->isVisible());
    EXPECT_TRUE(marker->isEnabled());
    EXPECT_EQ(workspace().content_file, path("chosen.txt"));
    // The marker names the file, and its whole path on hovering.
    EXPECT_EQ(marker->text(), "Uploaded: chosen.txt");
    EXPECT_EQ(marker->toolTip(), QDir::toNativeSeparators(path("chosen.txt")));

    // Choosing the mode again keeps the switch and the file but shows the entries.
    choose_mode("Write to new ZC");
    EXPECT_TRUE(win().writing().write_from_file());
    EXPECT_TRUE(sw->isChecked());
    EXPECT_FALSE(marker->isVisible());
    // Choosing the mode again hides the marker and re-enables the entries, even though the switch
    // stays checked.
    EXPECT_TRUE(entries_enabled(entry_widgets()));
    EXPECT_EQ(workspace().content_file, path("chosen.txt"));

    // Turning it off hides and disables the marker and keeps the chosen file.
    click(sw);
    EXPECT_FALSE(marker->isVisible());
    // Unlike a cancel, turning the switch off after a chosen file also disables the marker.
    EXPECT_FALSE(marker->isEnabled());
    EXPECT_EQ(workspace().content_file, path("chosen.txt"));
}

TEST_F(WindowTest, TheHiddenMarkerKeepsItsPlace) {
    ports = {"sim-a"};
    write_file("chosen.txt", "A : 0x0021 : 0x01 : 0a\n");
    start();
    choose_mode("Write to new ZC");
    auto* sw = named<QCheckBox>("Write From a File");
    auto* marker = named<QLabel>("Uploaded");
    // Hidden since the panel was built, the marker has its place beside the
    // switch all the same.
    ASSERT_FALSE(marker->isVisible());
    const QRect place = marker->geometry();
    const QRect switch_place = sw->geometry();
    // The marker sits to the right of the switch, and their vertical spans overlap, so both are on
    // the same row.
    EXPECT_GT(place.left(), switch_place.right());
    EXPECT_TRUE(place.top() < switch_place.bottom() && switch_place.top() < place.bottom());

    dialog_answer = path("chosen.txt");
    click(sw);
    // Lets the layout run before geometry is read, so a shift caused by showing the marker would
    // show up here.
    settle();
    ASSERT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->geometry(), place);

    click(sw);
    settle();
    ASSERT_FALSE(marker->isVisible());
    EXPECT_EQ(sw->geometry(), switch_place);
    EXPECT_EQ(marker->geometry(), place);
    click(sw);
    settle();
    EXPECT_EQ(marker->geometry(), place);

    // A name too long for the row is cut in the middle, and the marker keeps
    // its place and stays inside the panel.
    const QString long_name = QString("a_content_file_with_a_very_long_name_").repeated(3) + ".txt";
    write_file(long_name, "A : 0x0021 : 0x01 : 0a\n");
    // This click turns the switch off (it was left on above), so the next click opens the dialog
    // with the long name.
    click(sw);
    dialog_answer = path(long_name);
    click(sw);
    settle();
    ASSERT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->geometry(), place);
    EXPECT_TRUE(marker->text().startsWith("Uploaded: a_con")) << marker->text().toStdString();
    EXPECT_TRUE(marker->text().endsWith(".txt"));
    // U+2026 is the horizontal ellipsis, showing where the middle of the name was cut.
    EXPECT_TRUE(marker->text().contains(QChar(0x2026)));
    // The cut text must fit within the marker's contents width.
    EXPECT_LE(marker->fontMetrics().horizontalAdvance(marker->text()),
              marker->contentsRect().width());
    // The marker's right edge, mapped into central-widget coordinates, must not pass the panel's
    // right edge.
    EXPECT_LE(marker->mapTo(win().centralWidget(), QPoint(marker->width(), 0)).x(),
              named<QFrame>("Writing Settings panel")->geometry().right());
    EXPECT_EQ(marker->toolTip(), QDir::toNativeSeparators(path(long_name)));
}

TEST_F(WindowTest, ModeChangeListsOnlyRowsWithASecondField) {
    ports = {"sim-a"};
    start();
    // Edited after start-up: no check stands between these rows and the mode
    // change.
    write_file("config_nv_regions.txt",
               "NV Region : Item ID\nA* : 0x0021\nE* :\nF :   \n : 0x0030\nB : 0x0042\n");
    choose_mode("Clone Content");
    auto* regions = named<SelectionList>("Reading Settings");
    EXPECT_EQ(regions->item_texts(), (QStringList{"All Regions", "A", "B"}));
    EXPECT_EQ(regions->selected_indices(), (QList<int>{1}));
    EXPECT_EQ(win().log_lines(), kCloneHints);
}

TEST_F(WindowTest, ClearRefreshReturnsToTheStartUpSetUp) {
    ports = {"sim-a"};
    write_file("chosen.txt", "A : 0x0021 : 0x01 : 0a\n");
    start();
    choose_mode("Write to new ZC");
    dialog_answer = path("chosen.txt");
    click(named<QCheckBox>("Write From a File"));
    // Typed into the first entry, a progress value set and Read File enabled by hand, so that
    // Clear/Refresh has something to undo in each place.
    entry_widgets().front().second->setText("0102");
    win().bar_update(40);
    menu_entry(menu("View"), "Read File")->setEnabled(true);

    menu_entry(menu("File"), "Clear/Refresh")->trigger();
    MainWindow& w = win();
    EXPECT_EQ(w.log_lines(), kWelcome);
    EXPECT_EQ(named<QProgressBar>("Progress")->value(), 0);
    EXPECT_EQ(w.applications().mode(), Mode::None);
    EXPECT_FALSE(named<QRadioButton>("Write to new ZC")->isChecked());
    EXPECT_FALSE(named<QPushButton>("Start Process")->isEnabled());
    EXPECT_FALSE(menu_entry(menu("File"), "Start")->isEnabled());
    EXPECT_FALSE(menu_entry(menu("View"), "Read File")->isEnabled());
    EXPECT_TRUE(menu_entry(menu("Tools"), "Form Network")->isEnabled());  // left as it was
    EXPECT_FALSE(w.writing().write_from_file());
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isChecked());
    EXPECT_FALSE(named<QLabel>("Uploaded")->isVisible());
    EXPECT_TRUE(entries_disabled(entry_widgets()));
    EXPECT_TRUE(entry_widgets().front().second->text().isEmpty());
    // Clear/Refresh keeps the chosen content file even though it turns the switch off.
    EXPECT_EQ(workspace().content_file, path("chosen.txt"));
    EXPECT_FALSE(named<SelectionList>("Reading Settings")->isEnabled());
    EXPECT_FALSE(named<SelectionList>("Write Port")->isEnabled());
    // The port list keeps its items; it is only disabled.
    EXPECT_EQ(named<SelectionList>("Write Port")->item_texts(), ports);

    // A region file that fails now is reported once, without the welcome lines.
    write_file("config_nv_regions.txt", "A : 0x0021\nB : 0x0042 : 0x01\n");
    erase(w, workspace());
    EXPECT_EQ(w.log_lines(),
              (QStringList{"There was not enough/too much information provided for: ", "B"}));
    EXPECT_TRUE(named<SelectionList>("Reading Settings")->item_texts().isEmpty());
}
