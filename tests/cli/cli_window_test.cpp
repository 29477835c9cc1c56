// The same read through the window and through tessarel-cli gives the same
// content file, byte for byte.
#include <QPushButton>

#include "cli_bench.h"
#include "window_fixture.h"

// The same runtime folder goes to the fixture and, as XDG_RUNTIME_DIR, to the CLI, so that the
// CLI's port name sim-source can lead to the same simulated device.
TEST_F(WindowTest, TheProgramReadsTheSameFileAsTheWindow) {
    write_file("config_nv_regions.txt", resource("config_nv_regions.txt"));
    QTemporaryDir runtime;
    QTemporaryDir home;
    SimFixture source("source", SimFixture::shipped_image("source_coordinator.img"), {},
                      runtime.path());
    ports = {source.display_name()};
    // The window's device lookup ignores the chosen name and always gives the fixture's
    // pseudo-terminal.
    device_path = [&source](const QString&) { return source.pty_path(); };
    open_port = [](const QString& path, const PortSettings& settings) {
        return open_serial_link(path, settings);
    };
    start();
    choose_mode("Read from existing ZC");
    click_item(named<SelectionList>("Read Port"), 0);
    // Index 0 of the settings list is the all-regions choice, matched on the CLI side by --all.
    click_item(named<SelectionList>("Reading Settings"), 0);  // All Regions
    click(named<QPushButton>("Start Process"));
    settle();
    ASSERT_TRUE(
        win().log_lines().contains("Read Complete. Go to [View -> Read File] to see content"))
        << win().log_lines().join('\n').toStdString();
    const QByteArray by_window = read_file("read_content.txt");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The CLI's home and data folders are kept inside a temporary folder of the test.
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path());
    const QString by_cli = path("by_cli.txt");
    const CliResult r =
        run_cli({"read", "sim-source", "--all", "--data-dir", dir.path(), "--out", by_cli}, env,
                home.path());
    ASSERT_EQ(r.exit_code, 0) << r.text();
    // The size bound keeps two equally empty or short reads from passing as a match.
    EXPECT_GT(by_window.size(), 10000);
    EXPECT_EQ(file_bytes(by_cli), by_window);
}
