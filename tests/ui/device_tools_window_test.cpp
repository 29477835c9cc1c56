// Scan for Devices, Form Network and Reset as the Tools menu runs them, with
// two simulated coordinators found by the tool's own discovery.
#include "device/port_discovery.h"
#include "sim_fixture.h"
#include "ui/applications_panel.h"
#include "ui/menu_bar.h"
#include "window_fixture.h"

namespace {

// Discovery's ping in the trace's lower-case hex format. commands() removes it so that only the
// tools' requests remain.
const QString kPing = "fe00210120";

class DeviceToolsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // Both simulators share the fixture's runtime folder, so one announce folder lists both of
        // them. runtime is declared before sim_a and sim_b, so it is destroyed after they have
        // been stopped.
        sim_a = std::make_unique<SimFixture>("a", QString(), QStringList(), runtime.path());
        sim_b = std::make_unique<SimFixture>("b", QString(), QStringList(), runtime.path());
        const QString announce = sim_a->announce_dir();
        // Limits discovery to the announce folder, as on Linux. list_ports returns no ports, so
        // the listed ports are exactly the announced simulators.
        adjust_services = [announce](Services& s) {
            DiscoveryEnv env;
            env.platform = Platform::Linux;
            env.list_ports = [] { return QVector<PortInfo>(); };
            env.open_port = open_serial_link;
            env.announce_dir = announce;
            s.scan_ports = [env] { return serial_ports(env); };
            s.device_path = [announce](const QString& name) {
                return device_path_for(Platform::Linux, name, announce);
            };
            // Caps the read timeout at 1000 ms to keep waits short. For example, a 5000 ms setting
            // becomes 1000 ms, while a 300 ms setting stays 300 ms.
            s.open_port = [](const QString& path, const PortSettings& settings) {
                PortSettings fast = settings;
                fast.read_timeout_ms = std::min(settings.read_timeout_ms, 1000);
                return open_serial_link(path, fast);
            };
        };
    }

    // The ASSERT_TRUE returns only from this helper, so a disabled entry skips trigger() and
    // settle() while the test itself continues.
    void tools(const QString& label) {
        QAction* entry = menu_entry(menu("Tools"), label);
        ASSERT_TRUE(entry->isEnabled()) << label.toStdString();
        entry->trigger();
        settle();
    }

    bool tool_enabled(MenuBar::Entry entry) { return win().menus().is_enabled(entry); }

    // Requests other than discovery's pings.
    static QStringList commands(const SimFixture& sim) {
        QStringList frames = sim.received_frames();
        // removeAll drops every exact copy of the ping wherever it appears, and the other frames
        // keep their order.
        frames.removeAll(kPing);
        return frames;
    }

    SelectionList* read_ports() { return named<SelectionList>("Read Port"); }
    SelectionList* write_ports() { return named<SelectionList>("Write Port"); }

    QTemporaryDir runtime;
    std::unique_ptr<SimFixture> sim_a;
    std::unique_ptr<SimFixture> sim_b;
};

}  // namespace

// A rescan in read mode keeps the second port selected and active and adds exactly one log line.
TEST_F(DeviceToolsTest, ScanInReadModeSelectsTheReadPortAgain) {
    start();
    ASSERT_EQ(read_ports()->item_texts(), (QStringList{"sim-a", "sim-b"}));
    choose_mode("Read from existing ZC");
    click_item(read_ports(), 1);
    const QStringList before = win().log_lines();
    tools("Scan for Devices");
    EXPECT_EQ(win().log_lines(), before + QStringList{"Scan Complete"});
    EXPECT_TRUE(read_ports()->isEnabled());
    EXPECT_EQ(read_ports()->selected_indices(), QList<int>{1});
    EXPECT_EQ(read_ports()->active_index(), 1);
    EXPECT_FALSE(write_ports()->isEnabled());
    EXPECT_TRUE(write_ports()->selected_indices().isEmpty());
    EXPECT_TRUE(tool_enabled(MenuBar::Entry::FormNetwork));
    EXPECT_TRUE(tool_enabled(MenuBar::Entry::Reset));
}

TEST_F(DeviceToolsTest, ScanInCloneModeRestoresOnlyWhenBothPortsWereChosen) {
    struct Case {
        const char* name;
        bool choose_write;
        bool unplug_b;
        QStringList listed;
        QList<int> read_selected;
        QList<int> write_selected;
    };
    // The unplug case must come last, because sim_b->stop() is not undone between cases. In that
    // case sim-b is no longer listed, so only the read selection {0} comes back.
    const Case cases[] = {
        {"both chosen", true, false, {"sim-a", "sim-b"}, {0}, {1}},
        {"only the read port chosen", false, false, {"sim-a", "sim-b"}, {}, {}},
        {"both chosen, write port unplugged", true, true, {"sim-a"}, {0}, {}},
    };
    for (const Case& c : cases) {
        start();
        choose_mode("Clone Content");
        click_item(read_ports(), 0);
        if (c.choose_write) {
            click_item(write_ports(), 1);
        }
        if (c.unplug_b) {
            sim_b->stop();
        }
        tools("Scan for Devices");
        EXPECT_EQ(read_ports()->item_texts(), c.listed) << c.name;
        EXPECT_EQ(write_ports()->item_texts(), c.listed) << c.name;
        EXPECT_TRUE(read_ports()->isEnabled() && write_ports()->isEnabled()) << c.name;
        EXPECT_EQ(read_ports()->selected_indices(), c.read_selected) << c.name;
        EXPECT_EQ(write_ports()->selected_indices(), c.write_selected) << c.name;
        if (!c.read_selected.isEmpty()) {
            EXPECT_EQ(read_ports()->active_index(), c.read_selected[0]) << c.name;
        }
        // Ends this window so that the next case's start() builds a fresh one.
        app.reset();
    }
}

// Both simulators are stopped before the scan, so nothing is found. The lists end up empty and
// Form Network and Reset become disabled.
TEST_F(DeviceToolsTest, ScanWithoutCoordinatorsEmptiesTheListsAndDisablesTheTools) {
    start();
    choose_mode("Write to new ZC");
    ASSERT_TRUE(tool_enabled(MenuBar::Entry::FormNetwork));
    sim_a->stop();
    sim_b->stop();
    const QStringList before = win().log_lines();
    tools("Scan for Devices");
    EXPECT_EQ(win().log_lines(), before + QStringList{"Scan Complete"});
    EXPECT_EQ(read_ports()->item_count(), 0);
    EXPECT_EQ(write_ports()->item_count(), 0);
    EXPECT_FALSE(tool_enabled(MenuBar::Entry::FormNetwork));
    EXPECT_FALSE(tool_enabled(MenuBar::Entry::Reset));
}

// In read mode, Form Network goes to the read port (sim-a). In clone mode, Reset goes to the write
// port (sim-b) and sends two requests in order, while sim-a's trace stays as it was.
TEST_F(DeviceToolsTest, FormNetworkUsesTheReadPortInReadModeAndTheWritePortOtherwise) {
    start();
    choose_mode("Read from existing ZC");
    click_item(read_ports(), 0);
    tools("Form Network");
    EXPECT_EQ(win().log_lines().last(), "Success: Formed the Network");
    EXPECT_EQ(commands(*sim_a), QStringList{"fe012f05042f"});
    EXPECT_TRUE(commands(*sim_b).isEmpty());

    choose_mode("Clone Content");
    click_item(read_ports(), 0);
    click_item(write_ports(), 1);
    tools("Reset");
    EXPECT_EQ(win().log_lines().last(), "Success: Reset the device");
    EXPECT_EQ(commands(*sim_b), (QStringList{"fe0141000141", "fe022540000067"}));
    EXPECT_EQ(commands(*sim_a), QStringList{"fe012f05042f"});
}

// With no mode chosen, or no port chosen, a prompt is logged instead of opening a port. Neither
// simulator then receives anything except pings.
TEST_F(DeviceToolsTest, WithoutAnApplicationOrAPortNothingIsOpened) {
    start();
    tools("Scan for Devices");  // enables the tools with no application chosen
    ASSERT_EQ(win().applications().mode(), Mode::None);
    tools("Form Network");
    tools("Reset");
    // mid() skips the welcome lines the window starts with.
    EXPECT_EQ(win().log_lines().mid(kWelcome.size()),
              (QStringList{"Scan Complete", "Please select an Application then Port/s",
                           "Please select an Application then Port/s"}));

    choose_mode("Write to new ZC");
    tools("Form Network");
    // With a mode chosen but no port, the log asks for a port.
    EXPECT_EQ(win().log_lines().last(), "Please select a COM Port");
    EXPECT_TRUE(commands(*sim_a).isEmpty());
    EXPECT_TRUE(commands(*sim_b).isEmpty());
}
