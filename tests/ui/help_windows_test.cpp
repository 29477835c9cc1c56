// The Help menu's windows and links, and the View and Tools entries that open
// files or export the log.
#include <QtSerialPort/qtserialportversion.h>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <sstream>

#include "ui/help_windows.h"
#include "ui/menu_bar.h"
#include "ui/web_addresses.h"
#include "window_fixture.h"

// Readable failure output for places and sizes.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
// gtest uses these overloads when an expectation on a QRect or QSize fails. For example,
// QSize(300, 200) prints as 300x200.
void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << "x" << s.height();
}

namespace {

// Formats a rectangle as width x height + x + y. For example, QRect(590, 315, 300, 200) gives
// "300x200+590+315".
std::string shown(const QRect& r) {
    std::ostringstream os;
    PrintTo(r, &os);
    return os.str();
}

class HelpTest : public WindowTest {
protected:
    // The local pages are looked for in docs/ of the working folder.
    void SetUp() override {
        WindowTest::SetUp();
        QDir(dir.path()).mkpath("docs");
        write_file("docs/user_guide.html", "<html></html>");
        write_file("docs/frames.html", "<html></html>");
        // The previous working folder is saved before switching. TearDown restores it before the
        // base TearDown, so later tests resolve relative paths as before.
        working_folder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }

    void TearDown() override {
        QDir::setCurrent(working_folder);
        WindowTest::TearDown();
    }

    // The size a help window that asks for `wanted` gets on this screen: it
    // and its frame fit in the available area.
    static QSize fitted(QWidget* window, QSize wanted) {
        // Subtracts the window frame's extra width and height from the available area, then clips
        // wanted to that room in each dimension. For example, a 1280x770 area with 8x28 of frame
        // leaves 1272x742, so 1000x550 stays as it is.
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const QSize frame_size = frame.size() - inner.size();
        const QSize room =
            QGuiApplication::primaryScreen()->availableGeometry().size() - frame_size;
        return wanted.boundedTo(room);
    }

    void choose(const QString& menu_title, const QString& label) {
        QAction* entry = menu_entry(menu(menu_title), label);
        ASSERT_NE(entry, nullptr) << label.toStdString();
        entry->trigger();
        settle();
    }

    // Calls settle() first so that windows opened or closed by the last action are up to date.
    // Only visible top-level widgets under the main window count, so closed windows that still
    // exist are ignored.
    QList<QWidget*> windows_titled(const QString& title) {
        settle();
        QList<QWidget*> found;
        for (QWidget* w : win().findChildren<QWidget*>()) {
            if (w->isWindow() && w->windowTitle() == title && w->isVisible()) {
                found.append(w);
            }
        }
        return found;
    }

    // A count other than one records a failure but still returns the first match, or nullptr,
    // which is why callers ASSERT_NE on the result.
    QWidget* only_window(const QString& title) {
        const QList<QWidget*> found = windows_titled(title);
        EXPECT_EQ(found.size(), 1) << title.toStdString();
        return found.value(0);
    }

    static QStringList line_texts(QWidget* window) {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        return texts;
    }

    // Tests pass a label's text here, so a match also confirms that the line's accessible name
    // equals its text. Gives nullptr after a nonfatal failure.
    static QLabel* line(QWidget* window, const QString& text) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->accessibleName() == text) {
                return label;
            }
        }
        ADD_FAILURE() << "no line " << text.toStdString();
        return nullptr;
    }

    QString working_folder;
};

// Set in a run of these tests on a screen of 1280 x 800 pixels.
constexpr const char* kOnA1280x800Screen = "TESSAREL_TEST_SCREEN_1280x800";

}  // namespace

// Choosing About twice gives two separate windows. The main window stays enabled and the log is
// unchanged.
TEST_F(HelpTest, EveryAboutOpensAWindowOfItsOwn) {
    start();
    choose("Help", "About");
    choose("Help", "About");
    const QList<QWidget*> abouts = windows_titled("About");
    ASSERT_EQ(abouts.size(), 2);
    for (QWidget* about : abouts) {
        EXPECT_EQ(about->size(), QSize(300, 200));
        auto* text = about->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->accessibleName(), "About text");
        EXPECT_EQ(text->toPlainText(), about_text());
        EXPECT_TRUE(text->isReadOnly());
    }
    const QString text = about_text();
    EXPECT_TRUE(
        text.startsWith("Welcome to the Tessarel! This tool allows for the cloning of a "
                        "coordinator within a ZigBee 3.0 Mesh Network using the "));
    EXPECT_TRUE(
        text.endsWith(" devices. It is written in C++ with the Qt toolkit and works "
                      "through the coordinators' serial command and monitoring "
                      "interface. For more information please refer to the Resources "
                      "section."));
    EXPECT_TRUE(win().isEnabled());
    EXPECT_EQ(win().log_lines(), kWelcome);
}

// The labels at positions 0, 2, 4 and 6 are captions and open nothing. Those at 1, 3, 5 and 7
// open, in order, the user guide, the frame reference and two web addresses. The two local pages
// resolve into the docs folder made in SetUp. How to Use opens the guide without a window of its
// own.
TEST_F(HelpTest, ResourcesLinksOpenTheirAddressesAndCaptionsNothing) {
    start();
    choose("Help", "Resources");
    QWidget* res = only_window("Resources");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->size(), QSize(300, 170));
    const QStringList texts = line_texts(res);
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[0], "For information on how this tool functions:");
    EXPECT_EQ(texts[4], "Information about Zigbee Network Processors:");
    EXPECT_EQ(texts[6], "Corveth (Zigbee Page):");
    EXPECT_EQ(texts[7], "Zigbee Solutions");
    for (QLabel* label : res->findChildren<QLabel*>()) {
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << label->text().toStdString();
    }
    for (int i : {0, 2, 4, 6}) {
        click(line(res, texts[i]));
    }
    EXPECT_TRUE(opened_urls.isEmpty());
    for (int i : {1, 3, 5, 7}) {
        click(line(res, texts[i]));
    }
    const WebAddresses web = web_addresses();
    EXPECT_EQ(opened_urls, (QList<QUrl>{web.user_guide, web.frame_reference, web.zigbee_overview,
                                        web.zigbee_page}));
    EXPECT_TRUE(web.user_guide.isLocalFile());
    EXPECT_TRUE(web.user_guide.path().endsWith("/docs/user_guide.html"));
    EXPECT_TRUE(web.frame_reference.path().endsWith("/docs/frames.html"));

    opened_urls.clear();
    choose("Help", "How to Use");
    EXPECT_EQ(opened_urls, QList<QUrl>{web.user_guide});
    EXPECT_TRUE(windows_titled("How to Use").isEmpty());
}

TEST_F(HelpTest, SoftwareNamesTheToolkitAndSerialLibraryThisBuildRunsOn) {
    // Each pass calls start(platform) and ends with app.reset(), so every platform gets a fresh
    // window whose Software size depends on the platform.
    for (Platform platform : {Platform::Linux, Platform::Windows}) {
        start(platform);
        choose("Help", "Software");
        QWidget* sw = only_window("Software");
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(sw->size(), platform == Platform::Windows ? QSize(450, 130) : QSize(500, 150));
        const QStringList texts = line_texts(sw);
        ASSERT_EQ(texts.size(), 6);
        EXPECT_EQ(texts[0], QString("Qt Version: ") + qVersion());
        EXPECT_EQ(texts[2], "Qt Serial Port Version: " QTSERIALPORT_VERSION_STR);
        EXPECT_EQ(texts[4], "Corveth Zigbee SDK Version: 3.4");
        for (int i : {1, 3, 5}) {
            EXPECT_TRUE(texts[i].endsWith("click here")) << texts[i].toStdString();
        }
        // texts[3] is the link under the serial library's version line.
        click(line(sw, texts[3]));
        EXPECT_EQ(opened_urls.value(0), web_addresses().serial_port_api);
        opened_urls.clear();
        app.reset();
    }
}

// Lines are split on colons, and only the text up to the third field's own colon is kept, so
// "Network settings: PAN ID" shows as "Network settings". The blank line and the lines with an
// empty first or second field are dropped. Markup stays literal. The first kept line becomes the
// bold header row.
TEST_F(HelpTest, NvmIndexShowsTheKeptLinesAsATableWithABoldHeader) {
    write_file("NV_Descriptions.txt",
               " : 0x0000 : no first field\n"
               "Region : Item : What it holds\n"
               "nib : : skipped\n"
               "\n"
               "nib : 0x0021 : Network settings: PAN ID\n"
               "keys : 0x003A : <b>Key</b> material\n");
    start();
    choose("Help", "NVM Regions");
    QWidget* index = only_window("NVM Index");
    ASSERT_NE(index, nullptr);
    // The expected size is 1000x550 clipped to the screen, so the check also holds on small
    // screens.
    EXPECT_EQ(index->size(), fitted(index, QSize(1000, 550)));
    auto* grid = index->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    const QStringList rows[] = {{"Region", "Item", "What it holds"},
                                {"nib", "0x0021", "Network settings"},
                                {"keys", "0x003A", "<b>Key</b> material"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            QLayoutItem* item = grid->itemAtPosition(r, c);
            ASSERT_NE(item, nullptr) << r << "," << c;
            auto* cell = qobject_cast<QLabel*>(item->widget());
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(), rows[r][c]);
            EXPECT_EQ(cell->textFormat(), Qt::PlainText);
            EXPECT_EQ(cell->font().bold(), r == 0) << r << "," << c;
        }
    }
    // No fourth row: the grid holds exactly the three kept lines.
    EXPECT_EQ(grid->itemAtPosition(3, 0), nullptr);
    auto* description = qobject_cast<QLabel*>(grid->itemAtPosition(1, 2)->widget());
    EXPECT_TRUE(description->wordWrap());
    // The wrapped description column may be at most 460 px wide.
    EXPECT_LE(description->width(), 450 + 10);
}

TEST_F(HelpTest, NvmIndexReadsTheFileAnewAndNamesOneThatIsGone) {
    start();
    // The file is written after start(), so it must be read when the entry is chosen, not at
    // startup.
    write_file("NV_Descriptions.txt", "Region : Item : What\nlater : 0x0001 : added\n");
    choose("Help", "NVM Regions");
    EXPECT_TRUE(line_texts(only_window("NVM Index")).contains("added"));

    // A long file does not grow the window; what does not fit stays out of view.
    QByteArray many = "Region : Item : What\n";
    // The 80 extra rows do not fit into 550 px of height, yet the window keeps its fitted size.
    for (int i = 0; i < 80; ++i) {
        many += "region_" + QByteArray::number(i) + " : 0x0001 : a description\n";
    }
    write_file("NV_Descriptions.txt", many);
    choose("Help", "NVM Regions");
    // The first NVM Index window is still open, so there are now two.
    ASSERT_EQ(windows_titled("NVM Index").size(), 2);
    for (QWidget* index : windows_titled("NVM Index")) {
        EXPECT_EQ(index->size(), fitted(index, QSize(1000, 550)));
    }

    // With the file gone, no third window opens and exactly one log line is added.
    QFile::remove(path("NV_Descriptions.txt"));
    choose("Help", "NVM Regions");
    EXPECT_EQ(windows_titled("NVM Index").size(), 2) << "no window for a file that is gone";
    ASSERT_EQ(win().line_count(), kWelcome.size() + 1);
    EXPECT_TRUE(win().log_lines().last().startsWith("Could not read NV_Descriptions.txt: "));
}

// Each log line is written followed by "\n", including the last. dialog_answer answers the file
// dialog, and dialog_requests records the filter and suffix asked for.
TEST_F(HelpTest, ExportOutputLogWritesEveryLineWithItsLineEnd) {
    start();
    dialog_answer = path("log.txt");
    choose("View", "Export Output Log");
    EXPECT_EQ(dialog_requests, QStringList{"Text Document|txt"});
    EXPECT_EQ(read_file("log.txt"),
              "Welcome to Tessarel!\nPlease select an Application then Port/s\n"
              "Press [Start Process] to begin once all selections have been made.\n");
    EXPECT_EQ(win().log_lines(), kWelcome);

    write_file("log.txt", "kept");
    // An empty answer stands for a cancelled dialog, so the existing file keeps its content.
    dialog_answer.clear();
    choose("View", "Export Output Log");
    EXPECT_EQ(read_file("log.txt"), "kept");

    // Saving into a missing folder fails, and the single log line names only the file name.
    dialog_answer = path("no/such/folder/log.txt");
    choose("View", "Export Output Log");
    ASSERT_EQ(win().line_count(), kWelcome.size() + 1);
    EXPECT_TRUE(win().log_lines().last().startsWith("Could not save log.txt: "));
}

TEST_F(HelpTest, ExportOutputLogKeepsALineTheLogShowsCut) {
    start();
    // The line is 10 characters repeated 600 times, 6000 in all, and it must reach the file whole.
    const QString huge = QString("0123456789").repeated(600);
    win().append_line(huge);
    dialog_answer = path("log.txt");
    choose("View", "Export Output Log");
    EXPECT_EQ(read_file("log.txt"),
              "Welcome to Tessarel!\nPlease select an Application then Port/s\n"
              "Press [Start Process] to begin once all selections have been made.\n" +
                  huge.toLatin1() + "\n");
}

TEST_F(HelpTest, ReadFileAndConfigureContentOpenTheFilesInUseOrNameWhatIsMissing) {
    start();
    // Read File is enabled by hand first. Both entries pass their file in the working folder to
    // opened_files, and a missing read_content.txt is logged instead of opened.
    win().menus().set_enabled(MenuBar::Entry::ReadFile, true);
    choose("View", "Read File");
    choose("Tools", "Configure Content");
    EXPECT_EQ(opened_files, (QStringList{path("read_content.txt"), path("config_nv_regions.txt")}));

    opened_files.clear();
    QFile::remove(path("read_content.txt"));
    choose("View", "Read File");
    EXPECT_TRUE(opened_files.isEmpty());
    EXPECT_EQ(win().log_lines().last(), "Could not read read_content.txt: no such file");
}

// Each help window with its frame must lie inside the available area and match fitted(). In the
// 1280x800 child run, it must also get its full wanted size. Escape goes to the focused widget, or
// to the window itself, and must close the window.
TEST_F(HelpTest, EveryHelpWindowLiesInsideTheScreenAndEscapeClosesIt) {
    const bool big_screen = qEnvironmentVariableIsSet(kOnA1280x800Screen);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (big_screen) {
        ASSERT_EQ(area, QRect(0, 0, 1280, 800)) << "the screen asked for";
    }
    struct Case {
        const char* entry;
        const char* title;
        QSize wanted;
    };
    const Case cases[] = {{"About", "About", {300, 200}},
                          {"Resources", "Resources", {300, 170}},
                          {"Software", "Software", {500, 150}},
                          {"NVM Regions", "NVM Index", {1000, 550}}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        choose("Help", c.entry);
        QWidget* w = only_window(c.title);
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        // The geometry is read only after the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << shown(w->frameGeometry()) << " outside " << shown(area);
        EXPECT_EQ(w->size(), fitted(w, c.wanted));
        if (big_screen) {
            EXPECT_EQ(w->size(), c.wanted) << "room enough for the whole window";
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                        Qt::Key_Escape);
        EXPECT_TRUE(windows_titled(c.title).isEmpty()) << "Escape closes it";
    }
    EXPECT_TRUE(win().isVisible());
}

// The area's middle is (640, 415). Each case's top-left starts at that middle minus left and up,
// then is moved so the window and its frame fit.
TEST(HelpWindowPlace, TheWindowAndItsFrameLieInsideTheAvailableArea) {
    // A 1280 x 800 screen with a panel of 30 pixels along its top, frames of
    // 4 pixels with a 24-pixel title bar.
    const QRect area(0, 30, 1280, 770);
    const QMargins frame(4, 24, 4, 4);
    struct Case {
        QSize wanted;
        int left;
        int up;
        QRect expected;
    };
    // In the first case, 640-50 and 415-100 fit as they are. In the second, 320+1000 plus the 4 px
    // right frame passes 1280, so x becomes 1276-1000=276. In the third, 415-600 is above the
    // area, so y becomes 30+24=54. In the last, the size is cut to 1280-8 by 770-28.
    const Case cases[] = {
        // Left of and above the middle when that leaves it inside...
        {{300, 200}, 50, 100, {QPoint(590, 315), QSize(300, 200)}},
        // ...moved left as far as it takes for the right edge...
        {{1000, 550}, 320, 200, {QPoint(1276 - 1000, 215), QSize(1000, 550)}},
        // ...and down below the panel and the title bar.
        {{500, 150}, 100, 600, {QPoint(540, 54), QSize(500, 150)}},
        // Larger than the screen: as large as the room.
        {{2000, 1000}, 320, 200, {QPoint(4, 54), QSize(1272, 742)}},
    };
    for (const Case& c : cases) {
        const QRect place =
            help_window_place(area, frame, c.wanted.width(), c.wanted.height(), c.left, c.up);
        EXPECT_EQ(place, c.expected) << c.wanted.width();
        EXPECT_TRUE(area.contains(place.marginsAdded(frame))) << c.wanted.width();
    }
}

// The help windows once more, on a screen of the size many laptops have.
TEST(HelpWindowsOnAScreen, OfTheSizeOfASmallLaptop) {
    // The child run sets this variable, so skipping there keeps it from starting yet another
    // child.
    if (qEnvironmentVariableIsSet(kOnA1280x800Screen)) {
        GTEST_SKIP() << "this is that run";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath("screen.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280,
                     "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform takes its screen list from the config file, which gives the child one
    // 1280x800 screen. MergedChannels puts stderr into the output that is shown on failure.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    env.insert(kOnA1280x800Screen, "1");
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again, limited to the HelpTest fixture, and allows it up to 120
    // s to finish.
    run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HelpTest.*"});
    ASSERT_TRUE(run.waitForFinished(120'000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}

// With the guide missing, nothing is opened and a single log line gives the full native path. The
// other pages and the web addresses still open and log nothing.
TEST_F(HelpTest, AHelpPageThatIsNotOnDiskIsNamedWithThePathLookedFor) {
    start();
    QFile::remove(path("docs/user_guide.html"));
    choose("Help", "How to Use");
    EXPECT_TRUE(opened_urls.isEmpty()) << "the browser would show an error page";
    ASSERT_EQ(win().line_count(), kWelcome.size() + 1);
    EXPECT_EQ(
        win().log_lines().last(),
        "Could not find the page " + QDir::toNativeSeparators(path("docs/user_guide.html")) + ".");

    // The pages that are there, and web addresses, still open.
    choose("Help", "Resources");
    QWidget* res = only_window("Resources");
    ASSERT_NE(res, nullptr);
    click(line(res, "Tessarel Serial Frame Reference"));
    click(line(res, "Zigbee Solutions"));
    EXPECT_EQ(opened_urls,
              (QList<QUrl>{web_addresses().frame_reference, web_addresses().zigbee_page}));
    EXPECT_EQ(win().line_count(), kWelcome.size() + 1);
}

TEST_F(HelpTest, AFileItsApplicationDoesNotOpenIsNamedByItsWholePath) {
    // When open_with_default_app reports false, the tool logs the file's full native path.
    adjust_services = [](Services& s) {
        s.open_with_default_app = [](const QString&) { return false; };
    };
    start();
    choose("Tools", "Configure Content");
    EXPECT_EQ(win().log_lines().last(),
              "Could not open " + QDir::toNativeSeparators(path("config_nv_regions.txt")) +
                  " in its default application.");
}

// local_doc picks the first listed folder that holds the page. When no folder holds it, the URL
// points into the first folder, as the frames.html case shows.
TEST(LocalDocs, TheFirstFolderThatHoldsThePageWins) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("a");
    QDir(dir.path()).mkpath("b");
    QFile page(dir.filePath("b/user_guide.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const QStringList folders = {dir.filePath("a"), dir.filePath("b")};
    EXPECT_EQ(local_doc("user_guide.html", folders),
              QUrl::fromLocalFile(dir.filePath("b/user_guide.html")));
    EXPECT_EQ(local_doc("frames.html", folders),
              QUrl::fromLocalFile(dir.filePath("a/frames.html")));
}
