/*
 * Checks the pure rules that port discovery applies to what a platform lists, with no ports
 * opened. The rules cover which interface of a USB device is kept, which maker strings count, how
 * a Windows hardware id names the first interface, and how macOS modem nodes map to display names
 * and tty paths. Each table row runs under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "device/discovery_rules.h"

// Discovery's rules alone, without ports: these run on every platform.

TEST(DiscoveryRules, LowestInterfaceOfEachUsbDevice) {
    struct Case {
        const char* name;
        std::vector<UsbPlace> ports;
        // kept[i] tells whether ports[i] survives. For example, interfaces 2, 0 and 4 of one
        // device give {false, true, false}.
        std::vector<bool> kept;
    };
    const Case cases[] = {
        {"one device, interfaces in any order",
         {{"1-1", 2}, {"1-1", 0}, {"1-1", 4}},
         {false, true, false}},
        {"the lowest need not be 0", {{"1-2", 3}, {"1-2", 1}}, {false, true}},
        {"each device keeps its own", {{"1-1", 1}, {"1-2", 2}, {"1-1", 0}}, {false, true, true}},
        {"an unknown device or number is kept",
         {{"", 5}, {"", 0}, {"1-3", -1}, {"1-3", 2}},
         {true, true, true, true}},
        {"the same number twice keeps both", {{"1-4", 1}, {"1-4", 1}}, {true, true}},
        {"no ports", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowest_interfaces(c.ports), c.kept);
    }
}

TEST(DiscoveryRules, MakerNames) {
    struct Case {
        std::string manufacturer;
        bool full;
        bool any;
    };
    // Only the exact full name passes is_full_maker_name. is_maker_name also takes the short form,
    // but it is case-sensitive and rejects a trailing space or an abbreviation.
    const Case cases[] = {
        {"Corveth Incorporated", true, true},
        {"Corveth", false, true},
        {"corveth", false, false},
        {"Corveth Incorporated ", false, false},
        {"Corveth Inc.", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        EXPECT_EQ(is_full_maker_name(c.manufacturer), c.full);
        EXPECT_EQ(is_maker_name(c.manufacturer), c.any);
    }
}

TEST(DiscoveryRules, WindowsFirstInterfaceText) {
    // Only the MI_00 suffix counts as the first interface, and an empty id is not one.
    EXPECT_TRUE(names_first_interface("USB\\VID_1234&PID_5678&MI_00"));
    EXPECT_FALSE(names_first_interface("USB\\VID_1234&PID_5678&MI_02"));
    EXPECT_FALSE(names_first_interface(""));
}

TEST(DiscoveryRules, MacOsModemNodes) {
    struct Case {
        std::string path;
        bool call_out;
        bool modem;
        std::string display;
    };
    // Only cu. nodes are call-out nodes, and a modem needs the usbmodemL marker. Only a call-out
    // modem gets a short display name, the part after usbmodemL (1100AB1 here); every other node
    // shows its full path.
    const Case cases[] = {
        {"/dev/cu.usbmodemL1100AB1", true, true, "1100AB1"},
        {"/dev/tty.usbmodemL1100AB1", false, true, "/dev/tty.usbmodemL1100AB1"},
        {"/dev/cu.usbserial-42", true, false, "/dev/cu.usbserial-42"},
        {"/dev/cu.Bluetooth-Incoming-Port", true, false, "/dev/cu.Bluetooth-Incoming-Port"},
        {"/dev/cuusbmodemL1", false, true, "/dev/cuusbmodemL1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_call_out_node(c.path), c.call_out);
        EXPECT_EQ(is_coordinator_modem(c.path), c.modem);
        EXPECT_EQ(modem_display_name(c.path), c.display);
    }
    // The display name maps back to the tty. node, not to the cu. node it was taken from.
    EXPECT_EQ(modem_tty_path("1100AB1"), "/dev/tty.usbmodemL1100AB1");
}
