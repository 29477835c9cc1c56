// Pictures of the window as a user sees it, for looking at by eye: taken
// from the screen of a real display server (run under xvfb-run with
// QT_QPA_PLATFORM=xcb and TESSAREL_SCREENSHOT_DIR naming the folder for the
// pictures); skipped otherwise.
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "device/serial_link.h"
#include "sim_fixture.h"
#include "ui/help_windows.h"
#include "window_fixture.h"

namespace {

QByteArray resource_bytes(const char* name) {
    QFile f(QStringLiteral(TESSAREL_RESOURCES_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ScreenshotTest : public WindowTest {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TESSAREL_SCREENSHOT_DIR");
        if (folder.isEmpty() || QGuiApplication::platformName() == "offscreen") {
            GTEST_SKIP() << "no display server, or no TESSAREL_SCREENSHOT_DIR";
        }
        WindowTest::SetUp();
        QDir().mkpath(folder);
    }

    // The whole screen, after the window had time to draw; with
    // TESSAREL_GUIDE_PICTURES naming a folder, the main window alone is
    // also saved there as `guide_name`, for the user guide.
    void shoot(const QString& name, const QString& guide_name = QString()) {
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(25);
            settle();
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(screen.save(QDir(folder).filePath(name))) << name.toStdString();
        const QString guide = qEnvironmentVariable("TESSAREL_GUIDE_PICTURES");
        if (!guide.isEmpty() && !guide_name.isEmpty()) {
            ASSERT_TRUE(win().grab().save(QDir(guide).filePath(guide_name)));
        }
    }

    // Two simulated coordinators in the port lists, the old one first.
    void attach(const SimFixture& source, const SimFixture& target) {
        ports = {source.display_name(), target.display_name()};
        device_path = [&source, &target](const QString& name) {
            return name == source.display_name() ? source.pty_path() : target.pty_path();
        };
        open_port = [](const QString& path, const PortSettings& settings) {
            return open_serial_link(path, settings);
        };
    }

    void clone_first_to_second() {
        choose_mode("Clone Content");
        click_item(named<SelectionList>("Read Port"), 0);
        click_item(named<SelectionList>("Write Port"), 1);
        click(named<QPushButton>("Start Process"));
        settle();
    }

    QString folder;
};

}  // namespace

TEST_F(ScreenshotTest, TheWindowAfterACloneWithLongLinesInTheLog) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"));
    attach(source, target);
    start();
    win().move(0, 0);
    shoot("1_start.png", "window.png");

    choose_mode("Clone Content");
    click_item(named<SelectionList>("Read Port"), 0);
    click_item(named<SelectionList>("Write Port"), 1);
    shoot("2_clone_chosen.png", "clone.png");

    click(named<QPushButton>("Start Process"));
    settle();
    shoot("3_clone_done.png", "clone_done.png");
    win().append_line(
        "Could not open the region file " + path("config_nv_regions.txt") +
        ": the file is in use by another program. Check the lines above and run the check "
        "again before you press [Start Process] once more.");
    shoot("3_after_clone_with_a_long_line.png");
    win().append_line(QString("0123456789abcdef").repeated(200));
    shoot("4_a_line_too_long_to_show.png");

    nv_index(win(), path("NV_Descriptions.txt"));
    shoot("5_nvm_index.png");
}

// A clone that the new coordinator refuses part of: the log names what was
// not copied and ends "incomplete".
TEST_F(ScreenshotTest, TheWindowAfterAnIncompleteClone) {
    write_file("config_nv_regions.txt", resource_bytes("config_nv_regions.txt"));
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"));
    SimFixture target("target", SimFixture::shipped_image("target_coordinator.img"),
                      {"--status", "2135/0004/0001=0a"});
    attach(source, target);
    start();
    win().move(0, 0);
    clone_first_to_second();
    ASSERT_TRUE(win().log_lines().join('\n').contains("Clone incomplete"))
        << win().log_lines().join('\n').toStdString();
    shoot("6_clone_incomplete.png", "clone_incomplete.png");
}
