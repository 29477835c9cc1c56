// Save Settings and Load Settings through the window: what is saved, what
// comes back after Clear/Refresh, and files that are missing, odd or hostile.
#include <sys/stat.h>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>

#include "files/settings_file.h"
#include "ui/applications_panel.h"
#include "ui/writing_panel.h"
#include "window_fixture.h"

namespace {

// Returns 0 when stat fails, so callers assert a non-zero inode before comparing. A different
// inode after a save shows the file was replaced by a new one.
ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every test starts with COM3 and COM4 in the port lists and a content file mine.txt that holds
// only a header line.
class SettingsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // These are the names the port lists show once start() runs. Row 1 is COM4, so clicking
        // row 1 makes the saved files name COM4.
        ports = {"COM3", "COM4"};
        write_file("mine.txt", "NV Region : Item ID : Length : Data\n");
    }

    void tools(const QString& label) {
        menu_entry(menu("Tools"), label)->trigger();
        // settle lets the work that the menu entry queued finish before the test asserts anything.
        settle();
    }

    void save_as(const QString& name) {
        // An empty name becomes a null answer, which the save dialog treats as cancelled. Any
        // other name becomes a path in the test directory.
        dialog_answer = name.isEmpty() ? QString() : path(name);
        tools("Save Settings");
    }

    void load(const QString& name) {
        dialog_answer = path(name);
        tools("Load Settings");
    }

    SelectionList* read_ports() { return named<SelectionList>("Read Port"); }
    SelectionList* write_ports() { return named<SelectionList>("Write Port"); }
    SelectionList* regions() { return named<SelectionList>("Reading Settings"); }
};

}  // namespace

TEST_F(SettingsTest, WriteSetUpWithAContentFileComesBackAfterClearRefresh) {
    start();
    choose_mode("Clone Content");  // preselects A
    click_item(regions(), 3);      // and C
    choose_mode("Write to new ZC");
    click_item(write_ports(), 1);
    QTest::keyClicks(named<QLineEdit>("A"), "0a0b");
    dialog_answer = path("mine.txt");
    click(named<QCheckBox>("Write From a File"));
    // Asserted, because the saved line with the content file and the later restore both depend on
    // the switch having taken mine.txt.
    ASSERT_EQ(workspace().content_file, path("mine.txt"));

    // The log is kept before saving so that exactly one added line can be checked.
    const QStringList before_save = win().log_lines();
    save_as("saved.txt");
    // Each line of the saved file holds one setting. In order: application number (2 for Write),
    // read port, write port, selected regions each ending in ':', region:value pairs, all region
    // names, then '1*' and the content path for the switch on. A and C are rows 1 and 3 of the
    // region list.
    EXPECT_EQ(read_file("saved.txt"), "2\n\nCOM4\nA:C:\nA:0a0b:\nAll Regions:A:B:C:C_EXT:\n1*" +
                                          path("mine.txt").toLocal8Bit() + "\n");
    EXPECT_EQ(read_file("saved_ID.txt"), QByteArray(kRegions));
    EXPECT_EQ(win().log_lines(),
              before_save + QStringList{"Saved the settings in " +
                                        QDir::toNativeSeparators(path("saved.txt")) +
                                        " and the region file beside it in saved_ID.txt."});
    // Saving asks for a text-document filter, while loading below asks for no filter.
    EXPECT_EQ(dialog_requests.last(), "Text Document|txt");

    menu_entry(menu("File"), "Clear/Refresh")->trigger();
    // content_file is set to something else after Clear/Refresh, so getting mine.txt back proves
    // the load restored it.
    workspace().content_file = path("read_content.txt");
    load("saved.txt");

    EXPECT_EQ(dialog_requests.last(), "|") << "no file type filter";
    // The companion region file is the settings name with _ID before .txt, and after a load it
    // becomes the region file in use.
    EXPECT_EQ(workspace().id_file, path("saved_ID.txt"));
    EXPECT_EQ(win().applications().mode(), Mode::Write);
    EXPECT_TRUE(named<QRadioButton>("Write to new ZC")->isChecked());
    EXPECT_FALSE(read_ports()->isEnabled());
    EXPECT_TRUE(read_ports()->selected_indices().isEmpty());
    EXPECT_TRUE(write_ports()->isEnabled());
    EXPECT_EQ(write_ports()->selected_indices(), QList<int>{1});
    EXPECT_EQ(write_ports()->active_index(), 1);
    EXPECT_TRUE(regions()->isEnabled());
    EXPECT_EQ(regions()->selected_indices(), (QList<int>{1, 3}));
    const auto entries = entry_widgets();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second->text(), "0a0b");
    EXPECT_EQ(entries[1].second->text(), "");
    // The value for A comes back, but its entry stays disabled while Write From a File is checked.
    EXPECT_FALSE(entries[0].second->isEnabled());
    EXPECT_TRUE(named<QCheckBox>("Write From a File")->isChecked());
    EXPECT_TRUE(named<QCheckBox>("Write From a File")->isEnabled());
    EXPECT_TRUE(named<QLabel>("Uploaded")->isVisible());
    EXPECT_EQ(named<QLabel>("Uploaded")->text(), "Uploaded: mine.txt");
    EXPECT_EQ(named<QLabel>("Uploaded")->toolTip(), QDir::toNativeSeparators(path("mine.txt")));
    EXPECT_EQ(workspace().content_file, path("mine.txt"));
    EXPECT_FALSE(named<QPushButton>("Start Process")->isEnabled());
    // Only the welcome lines remain, because Clear/Refresh reset the log and a clean load adds no
    // line.
    EXPECT_EQ(win().log_lines(), kWelcome);
}

TEST_F(SettingsTest, ReadSetUpWithTheSwitchOffComesBackWithEntriesEnabled) {
    start();
    choose_mode("Read from existing ZC");
    click_item(read_ports(), 1);
    click_item(regions(), 0);
    save_as("read.txt");
    // In Read mode: application 1, COM4 on the read-port line, "All Regions:" for row 0, an empty
    // values line, and a final 0 with no newline for the switch off.
    EXPECT_EQ(read_file("read.txt"), "1\nCOM4\n\nAll Regions:\n\nAll Regions:A:B:C:C_EXT:\n0");

    menu_entry(menu("File"), "Clear/Refresh")->trigger();
    load("read.txt");
    EXPECT_EQ(win().applications().mode(), Mode::Read);
    EXPECT_EQ(read_ports()->selected_indices(), QList<int>{1});
    EXPECT_FALSE(write_ports()->isEnabled());
    EXPECT_EQ(regions()->selected_indices(), QList<int>{0});
    // With the switch off, every value entry and its label stay enabled and empty.
    for (const auto& [label, entry] : entry_widgets()) {
        EXPECT_TRUE(label->isEnabled() && entry->isEnabled());
        EXPECT_TRUE(entry->text().isEmpty());
    }
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isEnabled());
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isChecked());
}

TEST_F(SettingsTest, SavingAgainUnderTheLoadedNameLeavesTheRegionFileInUseAlone) {
    start();
    save_as("again.txt");
    load("again.txt");
    ASSERT_EQ(workspace().id_file, path("again_ID.txt"));
    // The inode of the companion now in use is recorded, so the next save can be checked for
    // leaving that file alone.
    const ino_t before = inode_of(path("again_ID.txt"));
    ASSERT_NE(before, 0u);
    const QStringList log_before = win().log_lines();

    save_as("again.txt");
    EXPECT_EQ(read_file("again_ID.txt"), QByteArray(kRegions));
    // The same inode and the same content show the companion in use was not replaced.
    EXPECT_EQ(inode_of(path("again_ID.txt")), before) << "the file was written again";
    EXPECT_EQ(win().log_lines(),
              log_before + QStringList{"Saved the settings in " +
                                       QDir::toNativeSeparators(path("again.txt")) +
                                       "; the region file beside it, again_ID.txt, is the one "
                                       "in use."});

    // Saving the settings over the region file in use is refused.
    save_as("again_ID.txt");
    // The refused save leaves the companion's content as it was, and the refusal adds its own line
    // to the log.
    EXPECT_EQ(read_file("again_ID.txt"), QByteArray(kRegions));
    EXPECT_EQ(win().log_lines().last(),
              "Could not save again_ID.txt: it is the region file in use.");
}

TEST_F(SettingsTest, SavingWithoutARegionFileSavesTheSettingsAndSaysWhyNoCompanion) {
    start();
    // Without config_nv_regions.txt there is nothing to copy the companion from. The settings are
    // still saved, with 0 for no application chosen.
    QFile::remove(path("config_nv_regions.txt"));
    save_as("alone.txt");
    EXPECT_EQ(read_file("alone.txt"), "0\n\n\n\n\nAll Regions:A:B:C:C_EXT:\n0");
    EXPECT_FALSE(QFile::exists(path("alone_ID.txt")));
    EXPECT_EQ(win().log_lines(),
              kWelcome + QStringList{"Could not make the region file alone_ID.txt beside "
                                     "alone.txt: config_nv_regions.txt does not exist"});

    const int requests = dialog_requests.size();
    // Cancelling still opens the dialog once but adds no log line. The count stays at the welcome
    // lines plus the earlier explanation.
    save_as("");  // cancelled
    EXPECT_EQ(dialog_requests.size(), requests + 1);
    EXPECT_EQ(win().log_lines().size(), kWelcome.size() + 1);
}

TEST_F(SettingsTest, MissingSettingsOrCompanionAreNamedAndNothingChanges) {
    write_file("half.txt", "1\n");
    start();
    choose_mode("Read from existing ZC");
    // These are the lines choose_mode wrote, so the comparison checks only what the two loads add.
    const QStringList hints = win().log_lines();
    load("none.txt");
    load("half.txt");
    // For a missing settings file both it and its companion are named. For half.txt only the
    // missing companion is named, and the earlier region file and Read mode stay.
    const QStringList expected =
        hints + QStringList{"Could not find none.txt", "Could not find none_ID.txt",
                            "Could not find half_ID.txt"};
    EXPECT_EQ(win().log_lines(), expected);
    EXPECT_EQ(workspace().id_file, path("config_nv_regions.txt"));
    EXPECT_EQ(win().applications().mode(), Mode::Read);
    EXPECT_TRUE(read_ports()->isEnabled());
}

TEST_F(SettingsTest, WhatDoesNotFitTheWindowIsNamedAndTheRestApplied) {
    write_file("odd_ID.txt", kRegions);
    // Traced through the load: "two" is no application number; COM9 is not a read port; COM3 is
    // write-port row 0; of Z:A only A (row 1) applies; B gets 77; the .cfg content file is refused
    // for its extension.
    write_file("odd.txt", "two\nCOM9\nCOM3\nZ:A:\nB:77:Q:1:\n\n1*" +
                              path("config_nv_regions.cfg").toLocal8Bit() + "\n");
    write_file("config_nv_regions.cfg", "not a content file");
    start();
    load("odd.txt");
    const QStringList expected =
        kWelcome + QStringList{
                       "The first line of odd.txt is not an application number from 0 to "
                       "3; no application was chosen.",
                       "COM9 from the settings is not in the read port list; scan for "
                       "devices and choose again.",
                       "Z from the settings is not a region of odd_ID.txt; choose the "
                       "regions again or add it to that file.",
                       "Could not use the content file " + path("config_nv_regions.cfg") +
                           " from odd.txt: not a .txt file"};
    EXPECT_EQ(win().log_lines(), expected);
    // With the first line refused no application is chosen, so the read list stays enabled with
    // nothing selected.
    EXPECT_EQ(win().applications().mode(), Mode::None);
    EXPECT_TRUE(read_ports()->isEnabled()) << "enabled to choose again";
    EXPECT_TRUE(read_ports()->selected_indices().isEmpty());
    EXPECT_EQ(write_ports()->selected_indices(), QList<int>{0});
    EXPECT_EQ(regions()->selected_indices(), QList<int>{1});
    const auto entries = entry_widgets();
    EXPECT_EQ(entries[1].second->text(), "77");
    EXPECT_TRUE(entries[1].second->isEnabled());
    // content_file keeps the value it had before the load, and the switch stays off and disabled.
    EXPECT_EQ(workspace().content_file, path("read_content.txt"));
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isChecked());
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isEnabled());
}

TEST_F(SettingsTest, HostileSettingsFilesNeverBreakTheWindow) {
    write_file("hostile_ID.txt", kRegions);
    start();
    QRandomGenerator random(11);
    // The length is given because the literal holds a NUL byte, and without it the array would end
    // at that byte.
    const QByteArray alphabet("0123*:\n\r ACOM\xFF\x00", 14);
    int applied = 0;
    // A fixed seed makes all 36 rounds the same on every run. The remainder of round by 3 picks
    // one of the three byte sources.
    for (int round = 0; round < 36; ++round) {
        QByteArray bytes(static_cast<int>(random.bounded(3000)), '\0');
        for (char& b : bytes) {
            // Any bytes, the settings file's own characters with a NUL and a
            // byte that is no text, or those characters alone.
            b = round % 3 == 0   ? static_cast<char>(random.bounded(256))
                : round % 3 == 1 ? alphabet.at(random.bounded(alphabet.size()))
                                 : alphabet.at(random.bounded(alphabet.size() - 2));
        }
        write_file("hostile.txt", bytes);
        const QString id_file = workspace().id_file;
        const QStringList log = win().log_lines();
        load("hostile.txt");
        // When settings_text_problem finds nothing wrong, the load must apply and switch to the
        // hostile_ID.txt companion. Otherwise the only change allowed is one refusal line.
        if (settings_text_problem(bytes).isEmpty()) {
            ASSERT_EQ(workspace().id_file, path("hostile_ID.txt"));
            ++applied;
        } else {
            // Refused in one line; nothing else changed.
            ASSERT_EQ(win().log_lines(),
                      log + QStringList{"Could not read hostile.txt: not a text file"});
            ASSERT_EQ(workspace().id_file, id_file);
        }
    }
    // At least 10 of the 36 rounds must pass as text, so the code that applies the settings is
    // reached too.
    EXPECT_GE(applied, 10);
    write_file("hostile.txt",
               "3\n" + QByteArray(1'000'000, 'A') + "\n" + QByteArray(200'000, ':') + "\nA:");
    load("hostile.txt");
    EXPECT_EQ(win().applications().mode(), Mode::Clone);
    EXPECT_EQ(win().log_lines().size(), kWelcome.size() + 1);
}

TEST_F(SettingsTest, ThousandsOfNamesTheWindowHasNoPlaceForTakeAFewLines) {
    write_file("many_ID.txt", kRegions);
    QByteArray ports_line;
    QByteArray regions_line;
    // 3000 unknown ports plus 3000 unknown regions make 6000 problems.
    for (int i = 0; i < 3000; ++i) {
        ports_line += "COM" + QByteArray::number(100 + i);
        regions_line += "gone_" + QByteArray::number(i) + ":";
    }
    // Line 2 keeps the pieces between ":" only.
    ports_line.replace("COM", ":COM");
    write_file("many.txt", "1\n" + ports_line + "\n\nA:" + regions_line + "\n\n\n0");
    start();
    QElapsedTimer clock;
    clock.start();
    load("many.txt");
    EXPECT_LT(clock.elapsed(), 5000);
    const QStringList added = win().log_lines().mid(kWelcome.size());
    // The 6000 problems take four lines: three named, then a count of the remaining 6000 - 3 =
    // 5997.
    ASSERT_EQ(added.size(), 4) << added.join('\n').toStdString();
    EXPECT_EQ(added[0],
              "COM100 from the settings is not in the read port list; scan for devices and "
              "choose again.");
    EXPECT_EQ(added[2],
              "COM102 from the settings is not in the read port list; scan for devices and "
              "choose again.");
    EXPECT_EQ(added[3], QString::fromUtf8("\u2026 and 5997 more"));
    // What could be used is.
    EXPECT_EQ(win().applications().mode(), Mode::Read);
    // Region A comes before the unknown names and is still selected at row 1.
    EXPECT_EQ(regions()->selected_indices(), QList<int>{1});
}

TEST_F(SettingsTest, AFileThatIsNotTextIsRefusedInOneLineAndChangesNothing) {
    write_file("binary_ID.txt", kRegions);
    start();
    choose_mode("Read from existing ZC");
    const QStringList before = win().log_lines();
    // Explicit lengths keep the NUL bytes that these literals contain.
    const QByteArray cases[] = {
        QByteArray("1\nCOM3\n\0\0\0\nA:\n", 14),    // NUL bytes
        QByteArray("1\nCOM3\n\xC3\x28\xFF\xFE\n"),  // not UTF-8
        QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
    };
    for (const QByteArray& bytes : cases) {
        write_file("binary.txt", bytes);
        load("binary.txt");
        EXPECT_EQ(win().log_lines(),
                  before + QStringList{"Could not read binary.txt: not a text file"});
        EXPECT_EQ(workspace().id_file, path("config_nv_regions.txt"));
        EXPECT_EQ(win().applications().mode(), Mode::Read);
        EXPECT_TRUE(read_ports()->isEnabled());
        // The log is put back to its state before the load, so each case is compared against the
        // same starting lines.
        win().clear_log();
        for (const QString& line : before) {
            win().append_line(line);
        }
    }
    // Text after a byte-order mark is text.
    write_file("binary.txt",
               "\xEF\xBB\xBF"
               "3\nCOM3\n");
    // After a byte-order mark the file is read as text: 3 chooses Clone and the binary_ID.txt
    // companion is used.
    load("binary.txt");
    EXPECT_EQ(workspace().id_file, path("binary_ID.txt"));
    EXPECT_EQ(win().applications().mode(), Mode::Clone);
}

TEST_F(SettingsTest, ACompanionThatIsAFolderChangesNothing) {
    write_file("folder.txt", "1\nCOM3\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder_ID.txt"));
    start();
    choose_mode("Clone Content");
    const QStringList items = regions()->item_texts();
    const QStringList before = win().log_lines();
    // The companion is a folder, so even the "1" for Read is not applied. Clone Content stays, and
    // its region list items stay too.
    load("folder.txt");
    EXPECT_EQ(win().log_lines(),
              before + QStringList{"Could not read folder_ID.txt: not a regular file"});
    EXPECT_EQ(workspace().id_file, path("config_nv_regions.txt"));
    EXPECT_EQ(win().applications().mode(), Mode::Clone);
    EXPECT_EQ(regions()->item_texts(), items);
    EXPECT_EQ(entry_widgets().size(), 2u) << "the value entries stay";
}

TEST_F(SettingsTest, AContentFileWithAnUpperCaseExtensionIsRefusedAsStartProcessWould) {
    write_file("upper_ID.txt", kRegions);
    write_file("UP.TXT", "NV Region : Item ID : Sub ID : Length : Data\n");
    write_file("upper.txt", "2\n\n\n\n\n\n1*" + path("UP.TXT").toLocal8Bit() + "\n");
    start();
    // The content path ends in upper-case .TXT and is refused like any other extension, so the
    // switch stays off and content_file keeps its earlier value.
    load("upper.txt");
    EXPECT_EQ(win().log_lines().last(), "Could not use the content file " + path("UP.TXT") +
                                            " from upper.txt: not a .txt file");
    EXPECT_FALSE(named<QCheckBox>("Write From a File")->isChecked());
    EXPECT_EQ(workspace().content_file, path("read_content.txt"));
}
