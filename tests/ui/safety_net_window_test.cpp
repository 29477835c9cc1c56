// The Tools and View entries beyond copying, through the window: Verify After
// Writing and the frame counter margin kept between starts, Compare with
// Device and its window, and the backups folder.
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "device/serial_link.h"
#include "sim_fixture.h"
#include "ui/compare_window.h"
#include "ui/safety_actions.h"
#include "window_fixture.h"

namespace {

QByteArray resource_bytes(const char* name) {
    QFile f(QStringLiteral(TESSAREL_RESOURCES_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SafetyNetWindow : public WindowTest {
protected:
    SafetyNetWindow() {
        adjust_services = [this](Services& s) {
            s.preference = [this](const QString& key, const QVariant& fallback) {
                return kept.value(key, fallback);
            };
            s.set_preference = [this](const QString& key, const QVariant& value) {
                kept[key] = value;
            };
            s.ask_number = [this](QWidget*, const QString&, const QString&, int value, int,
                                  int) -> std::optional<int> {
                offered = value;
                return answer;
            };
        };
    }

    QMap<QString, QVariant> kept;
    std::optional<int> answer;
    int offered = -1;
};

// Verify After Writing is on at first and stays as the user leaves it; the
// margin asked for is kept, offered next time, and taken by the next run.
TEST_F(SafetyNetWindow, ChoicesAreKeptBetweenStarts) {
    start();
    QAction* verify = menu_entry(menu("Tools"), "Verify After Writing");
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->isCheckable());
    EXPECT_TRUE(verify->isChecked());
    verify->trigger();
    EXPECT_FALSE(verify_after_writing(win()));
    EXPECT_EQ(kept.value("verify_after_writing"), QVariant(false));

    answer = 250;
    menu_entry(menu("Tools"), "Frame Counter Margin…")->trigger();
    EXPECT_EQ(offered, 10000);
    EXPECT_EQ(frame_counter_margin(win()), 250u);
    EXPECT_EQ(win().log_lines().last(), "Frame counters will be raised by 250 when written.");
    answer.reset();
    menu_entry(menu("Tools"), "Frame Counter Margin…")->trigger();
    EXPECT_EQ(offered, 250);
    EXPECT_EQ(frame_counter_margin(win()), 250u) << "cancelled: kept as it was";

    // The next start finds them as they were left.
    app.reset();
    start();
    EXPECT_FALSE(menu_entry(menu("Tools"), "Verify After Writing")->isChecked());
    EXPECT_EQ(frame_counter_margin(win()), 250u);
}

// Compare with Device reads the mode's port and shows what differs, whole,
// in a window of its own; nothing is written.
TEST_F(SafetyNetWindow, CompareShowsTheDifferencesWhole) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"));
    ports = {source.display_name(), target.display_name()};
    device_path = [&](const QString& name) {
        return name == source.display_name() ? source.pty_path() : target.pty_path();
    };
    open_port = [](const QString& path, const PortSettings& settings) {
        return open_serial_link(path, settings);
    };
    start();

    // A read of the source fills the content file.
    choose_mode("Read from existing ZC");
    click_item(named<SelectionList>("Read Port"), 0);
    click_item(named<SelectionList>("Reading Settings"), 0);
    click(named<QPushButton>("Start Process"));
    settle();
    ASSERT_TRUE(
        win().log_lines().contains("Read Complete. Go to [View -> Read File] to see "
                                   "content"))
        << win().log_lines().join('\n').toStdString();

    // Compared with the target, on the write port of Write to new ZC.
    choose_mode("Write to new ZC");
    click_item(named<SelectionList>("Write Port"), 1);
    menu_entry(menu("Tools"), "Compare with Device")->trigger();
    settle();
    const QString summary = win().log_lines().last();
    EXPECT_TRUE(summary.startsWith("Compare: ")) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(" absent on sim-target.")) << summary.toStdString();
    for (const QString& frame : target.received_frames()) {
        EXPECT_FALSE(
            frame.startsWith("fe") &&
            (frame.mid(4, 4) == "2109" || frame.mid(4, 4) == "2135" || frame.mid(4, 4) == "2107"))
            << frame.toStdString();
    }

    CompareWindow* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* c = qobject_cast<CompareWindow*>(w)) {
            shown = c;
        }
    }
    ASSERT_NE(shown, nullptr);
    QTableWidget* table = shown->table();
    ASSERT_GT(table->rowCount(), 0);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "On the device");
    // The longest value fits its column: nothing is cut.
    int longest = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        longest =
            std::max(longest, table->fontMetrics().horizontalAdvance(table->item(row, 3)->text()));
    }
    EXPECT_GE(table->columnWidth(3), longest);
    EXPECT_EQ(table->textElideMode(), Qt::ElideNone);
    // The user guide's picture of this window (taken under a real display).
    const QString pictures = qEnvironmentVariable("TESSAREL_GUIDE_PICTURES");
    if (!pictures.isEmpty()) {
        shown->resize(900, 300);
        settle();
        EXPECT_TRUE(shown->grab().save(QDir(pictures).filePath("compare.png")));
    }
    QTest::keyClick(shown, Qt::Key_Escape);
    settle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<CompareWindow*>(w), nullptr) << "Escape closes it";
    }
}

// View > Backups opens the folder beside the content file, or says there is
// none yet.
TEST_F(SafetyNetWindow, BackupsOpensItsFolder) {
    start();
    menu_entry(menu("View"), "Backups")->trigger();
    EXPECT_TRUE(opened_files.isEmpty());
    EXPECT_TRUE(win().log_lines().last().startsWith("No backups yet: "));
    ASSERT_TRUE(QDir(dir.path()).mkdir("backups"));
    menu_entry(menu("View"), "Backups")->trigger();
    EXPECT_EQ(opened_files, QStringList({path("backups")}));
}
