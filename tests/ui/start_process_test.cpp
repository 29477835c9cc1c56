// Start Process through the window, driven by its widgets, with simulated
// coordinators on pseudo-terminals.
#include <QAccessible>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "device/serial_link.h"
#include "files/text_lines.h"
#include "nv_image.h"
#include "sim_fixture.h"
#include "ui/applications_panel.h"
#include "window_fixture.h"

namespace {

QByteArray resource_bytes(const char* name) {
    QFile f(QStringLiteral(TESSAREL_RESOURCES_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString file_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The memory keys of the regions that the region file marks for cloning.
QStringList marked_keys(const QString& region_file_text) {
    QStringList keys;
    for (const QString& line : split_text_lines(region_file_text)) {
        const QStringList f = split_fields(line);
        if (!f[0].endsWith('*')) {
            continue;
        }
        if (f.size() == 5) {
            for (int sub = 0; sub < f[4].toInt(); ++sub) {
                keys.append(hex_key(f[2]) + '/' + hex_key(f[1]) + '/' +
                            QStringLiteral("%1").arg(sub, 4, 16, QChar('0')).toUpper());
            }
        } else {
            keys.append(hex_key(f[1]));
        }
    }
    return keys;
}

const QString kTimestamp = "2026-12-15 10:00:00";

}  // namespace

// Two simulated coordinators, source and target, as the port lists show
// them; every open is recorded, and what the window looked like then.
class StartProcessTest : public WindowTest {
protected:
    void use(const SimFixture& source, const SimFixture& target) {
        ports = {source.display_name(), target.display_name()};
        device_path = [&source, &target](const QString& name) {
            return name == source.display_name() ? source.pty_path() : target.pty_path();
        };
        open_port = [this](const QString& path, const PortSettings& settings) {
            opened.push_back({path, settings});
            const QCursor* cursor = QApplication::overrideCursor();
            busy_at_open.append(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
            if (at_open) {
                std::exchange(at_open, nullptr)();
            }
            // Input is not handled while the run holds the window.
            click(named<QRadioButton>("Write to new ZC"));
            mode_at_open.append(win().applications().mode());
            return open_serial_link(path, settings);
        };
    }

    void clone(int read_row = 0, int write_row = 1) {
        choose_mode("Clone Content");
        click_item(named<SelectionList>("Read Port"), read_row);
        click_item(named<SelectionList>("Write Port"), write_row);
        click(named<QPushButton>("Start Process"));
        settle();
    }

    std::vector<std::pair<QString, PortSettings>> opened;
    // Called once, at the next open, in the middle of a run.
    std::function<void()> at_open;
    QList<bool> busy_at_open;
    QList<Mode> mode_at_open;
};

TEST_F(StartProcessTest, CloneContentCopiesEveryMarkedRegion) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"));
    const NvValues target_before = nv_values(target.memory());
    use(source, target);
    start();

    clone();

    // Every marked region of the target now holds the source's value, but
    // for the network frame counters, written ahead by the default margin;
    // the others kept their own.
    const NvValues from = nv_values(source.memory());
    const NvValues to = nv_values(target.memory());
    const QStringList marked = marked_keys(file_text(path("config_nv_regions.txt")));
    ASSERT_EQ(marked.size(), 10 + 16 + 12);
    const QString pan_id = from.value("002D");
    int raised = 0;
    for (const QString& key : to.keys()) {
        QString expected = marked.contains(key) ? from.value(key) : target_before.value(key);
        if (marked.contains(key) && key.startsWith("01/0007/") && expected.startsWith(pan_id)) {
            const qulonglong counter = expected.right(8).toULongLong(nullptr, 16) + 10000;
            expected = expected.left(expected.size() - 8) +
                       QStringLiteral("%1").arg(counter, 8, 16, QChar('0'));
            ++raised;
        }
        EXPECT_EQ(to.value(key), expected) << key.toStdString();
    }
    EXPECT_GT(raised, 0);

    // The reads, the raised counters, then each region said written once it
    // read back as written.
    const QStringList log = win().log_lines();
    ASSERT_EQ(log.size(), 2 + 12 + 1 + raised + 12 + 1 + 5) << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(0, 2),
              QStringList(
                  {"While in operation this window will be frozen until completion.", kTimestamp}));
    EXPECT_EQ(log.mid(2, 12).filter(QRegularExpression("^Success: Data Read for  ?\\w+$")).size(),
              12);
    EXPECT_EQ(log[14], "Read Complete. Go to [View -> Read File] to see content");
    EXPECT_EQ(
        log.mid(15, raised).filter("Raised the frame counter of nwk_security_material").size(),
        raised);
    EXPECT_EQ(log.mid(15 + raised, 12)
                  .filter(QRegularExpression("^Success: Wrote \\w+ to Memory$"))
                  .size(),
              12);
    EXPECT_EQ(log[27 + raised], "Verified: 12 region(s) read back as written.");
    EXPECT_EQ(
        log.mid(28 + raised),
        QStringList(
            {"Please Power Cycle/Restart the new ZC to complete the procedure.",
             "Ensure to do a physical reset if it is the first time restarting the device "
             "after",
             "programming with an Ostrel. If using a Fenlark the reset button may be pressed.",
             kTimestamp, "Window is now operational."}));

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, source.pty_path());
    EXPECT_FALSE(opened[0].second.rts_cts);
    EXPECT_EQ(opened[1].first, target.pty_path());
    EXPECT_TRUE(opened[1].second.rts_cts);
    EXPECT_EQ(busy_at_open, QList<bool>({true, true}));
    EXPECT_EQ(mode_at_open, QList<Mode>({Mode::Clone, Mode::Clone}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(win().applications().mode(), Mode::Clone);

    QProgressBar* bar = named<QProgressBar>("Progress");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->text(), "100%");
    EXPECT_TRUE(named<SelectionList>("Read Port")->isEnabled());
    EXPECT_TRUE(named<SelectionList>("Write Port")->isEnabled());
    EXPECT_TRUE(named<SelectionList>("Reading Settings")->isEnabled());
    EXPECT_TRUE(menu_entry(menu("View"), "Read File")->isEnabled());
    EXPECT_TRUE(file_text(path("read_content.txt")).contains("tc_link_key_seed*"));

    // Another mode starts from an empty bar.
    choose_mode("Read from existing ZC");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->text(), "0%");
}

TEST_F(StartProcessTest, ARefusedWriteMakesTheCloneIncomplete) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"),
                      {"--status", "2109/0083=0a"});
    use(source, target);
    start();

    clone();

    const QStringList log = win().log_lines();
    EXPECT_TRUE(log.contains("Failure: Could not write to: pan_id (61090a)"));
    EXPECT_EQ(log.mid(log.size() - 3),
              QStringList({"Clone incomplete: 1 region(s) were not copied. Check the lines above "
                           "and run Clone Content again.",
                           kTimestamp, "Window is now operational."}));
}

// The source hangs up in the middle of the read: one line, the lists and
// Read File as after a read, the earlier content file kept, the target
// untouched.
TEST_F(StartProcessTest, ALostSourceLeavesOneLineAndTheEarlierFile) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    write_file("read_content.txt", "earlier read\n");
    // Four regions read, each reply followed by the reply to its settling ping.
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"),
                      {"--hangup-after", "8"});
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"));
    use(source, target);
    start();

    clone();

    const QStringList log = win().log_lines();
    ASSERT_EQ(log.size(), 2 + 4 + 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.last().startsWith("Connection to sim-source lost: "))
        << log.last().toStdString();
    EXPECT_TRUE(log.last().endsWith(". Nothing more was sent."));
    EXPECT_EQ(read_file("read_content.txt"), "earlier read\n");
    EXPECT_TRUE(target.received_frames().isEmpty());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(named<SelectionList>("Read Port")->isEnabled());
    EXPECT_FALSE(named<SelectionList>("Write Port")->isEnabled());
    EXPECT_TRUE(named<SelectionList>("Reading Settings")->isEnabled());
    EXPECT_TRUE(menu_entry(menu("View"), "Read File")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Checks read the window as the user left it: the active port of each list,
// the selections, the menu entry runs the same as the button.
TEST_F(StartProcessTest, ChecksThroughTheWindow) {
    ports = {"sim-a", "sim-b"};
    open_port = [this](const QString& path,
                       const PortSettings& settings) -> std::unique_ptr<SerialLink> {
        opened.push_back({path, settings});
        throw PortError("gone");
    };
    start();
    choose_mode("Read from existing ZC");
    menu_entry(menu("File"), "Start")->trigger();
    settle();
    EXPECT_EQ(win().log_lines(),
              QStringList({"Please select a COM Port", "Not all selections have been made yet"}));
    EXPECT_FALSE(named<SelectionList>("Write Port")->isEnabled());
    EXPECT_TRUE(opened.empty());

    // A list where no item was made active gives its first item: here the
    // same port as the other list.
    choose_mode("Clone Content");
    click_item(named<SelectionList>("Read Port"), 0);
    click(named<QPushButton>("Start Process"));
    settle();
    EXPECT_EQ(win().log_lines(),
              QStringList({"Please connect device/s and go to [Tools -> Scan for Devices]",
                           "Error: Please choose different ports and try again."}));

    // The same port selected in both lists of a clone.
    click_item(named<SelectionList>("Read Port"), 1);
    click_item(named<SelectionList>("Write Port"), 1);
    click(named<QPushButton>("Start Process"));
    settle();
    EXPECT_EQ(win().log_lines(),
              QStringList({"Error: Please choose different ports and try again."}));
    EXPECT_TRUE(named<SelectionList>("Read Port")->isEnabled());
    EXPECT_TRUE(named<SelectionList>("Write Port")->isEnabled());

    // A port that went away: only its line.
    click_item(named<SelectionList>("Write Port"), 0);
    click(named<QPushButton>("Start Process"));
    settle();
    EXPECT_EQ(win().log_lines(), QStringList({"sim-b is no longer accessible."}));
    EXPECT_FALSE(named<SelectionList>("Read Port")->isEnabled());
    EXPECT_FALSE(named<SelectionList>("Write Port")->isEnabled());
    EXPECT_FALSE(menu_entry(menu("View"), "Read File")->isEnabled());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "sim-b");
}

// While a run is in progress nothing else runs, however it is asked for:
// Start Process pressed through the accessibility interface (which acts
// without input events, while the bar's redraws let other work through),
// File > Start, a Tools entry, a key press, and a list selection made through
// the accessibility interface. The run ends as one run.
TEST_F(StartProcessTest, NothingElseRunsWhileARunIsInProgress) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"));
    use(source, target);
    start();
    choose_mode("Clone Content");
    click_item(named<SelectionList>("Read Port"), 0);
    click_item(named<SelectionList>("Write Port"), 1);

    bool tried = false;
    // Once the run holds the window, the next redraw of the bar lets this in.
    at_open = [&] {
        QTimer::singleShot(0, &win(), [&] {
            tried = true;
            QAccessibleInterface* button =
                QAccessible::queryAccessibleInterface(named<QPushButton>("Start Process"));
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->actionInterface(), nullptr);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            menu_entry(menu("File"), "Start")->trigger();
            menu_entry(menu("Tools"), "Scan for Devices")->trigger();
            QTest::keyClick(named<QPushButton>("Start Process"), Qt::Key_Space);
            QAccessibleInterface* list =
                QAccessible::queryAccessibleInterface(named<SelectionList>("Write Port"));
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list->tableInterface(), nullptr);
            list->tableInterface()->selectRow(0);
        });
    };
    click(named<QPushButton>("Start Process"));
    settle();

    EXPECT_TRUE(tried);
    const QStringList log = win().log_lines();
    EXPECT_EQ(log.count("While in operation this window will be frozen until completion."), 1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.count("Read Complete. Go to [View -> Read File] to see content"), 1);
    EXPECT_FALSE(log.contains("Scan Complete"));
    EXPECT_EQ(log.last(), "Window is now operational.");
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(named<SelectionList>("Write Port")->selected_indices(), QList<int>({1}));
    EXPECT_FALSE(win().in_operation());
}
