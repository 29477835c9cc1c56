// Windows port listing: the texts taken from the device set-up interface, and
// discovery over a listing in the form the Win32 lister gives it.
#include <gtest/gtest.h>

#include <QMap>
#include <memory>

#include "device/port_discovery.h"
#include "device/windows_port_text.h"
#include "scripted_pty.h"

TEST(WindowsPortText, InterfaceNumberAndHardwareIdText) {
    struct Case {
        const wchar_t* hardware_id;
        int interface_number;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"USB\\VID_1234&PID_5678&REV_0100&MI_00", 0, L"USB\\VID_1234&PID_5678&REV_0100&MI_00"},
        {L"USB\\VID_1234&PID_5678&REV_0100&MI_02", 2, L"USB\\VID_1234&PID_5678&REV_0100&MI_02"},
        {L"USB\\VID_1234&PID_5678&MI_0A", 10, L"USB\\VID_1234&PID_5678&MI_0A"},
        {L"usb\\vid_1234&pid_5678&mi_01", 1, L"usb\\vid_1234&pid_5678&mi_01"},
        // Anything after the interface number is left off, so it ends the text.
        {L"USB\\VID_1234&PID_5678&MI_00\\6&1A2B3C&0&0000", 0, L"USB\\VID_1234&PID_5678&MI_00"},
        // A device with a single function: interface 0, whatever its revision.
        {L"USB\\VID_1234&PID_5678&REV_0103", -1, L"USB\\VID_1234&PID_5678&REV_0103&MI_00"},
        // "MI_" that is not a part of its own, or has no digits, names nothing.
        {L"USB\\VID_1234&PID_5678&XMI_02", -1, L"USB\\VID_1234&PID_5678&XMI_02&MI_00"},
        {L"USB\\VID_1234&PID_5678&MI_", -1, L"USB\\VID_1234&PID_5678&MI_&MI_00"},
        {L"", -1, L"&MI_00"},
    };
    for (const Case& c : cases) {
        const std::wstring id = c.hardware_id;
        EXPECT_EQ(setup_interface_number(id), c.interface_number)
            << QString::fromStdWString(id).toStdString();
        EXPECT_EQ(setup_hardware_id_text(id), std::wstring(c.text))
            << QString::fromStdWString(id).toStdString();
    }
}

TEST(WindowsPortText, PortNameFromRegistryOrFriendlyName) {
    struct Case {
        const wchar_t* port_name;
        const wchar_t* friendly_name;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"COM3", L"USB Serial Device (COM3)", L"COM3"},
        {L"COM12", L"", L"COM12"},
        {L"", L"USB Serial Device (COM7)", L"COM7"},
        {L"", L"Serial (Port) Device (COM15) ", L"COM15"},
        {L"LPT1", L"Printer Port (LPT1)", L""},
        {L"", L"Communications Port", L""},
        {L"", L"Device (COM)", L""},
        {L"", L"Device (COM3x)", L""},
        {L"COMX", L"Device (COM4)", L"COM4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setup_port_name(c.port_name, c.friendly_name), std::wstring(c.expected))
            << QString::fromStdWString(c.friendly_name).toStdString();
    }
}

// A Windows machine as the Win32 lister reports it: every port of the Ports
// class, each interface of a composite device on its own. Only the first
// interface of a maker's device is opened and pinged.
TEST(WindowsPortText, DiscoveryOverASetupListing) {
    const SetupPortRecord records[] = {
        {L"USB\\VID_1234&PID_5678&REV_0100&MI_00", L"Corveth Incorporated",
         L"USB Serial Device (COM3)", L"COM3"},
        {L"USB\\VID_1234&PID_5678&REV_0100&MI_02", L"Corveth Incorporated",
         L"USB Serial Device (COM4)", L"COM4"},
        {L"USB\\VID_1234&PID_5679&REV_0101", L"Corveth Incorporated", L"USB Serial Device (COM9)",
         L""},
        {L"USB\\VID_1234&PID_5678&REV_0100&MI_00", L"Corveth", L"USB Serial Device (COM5)",
         L"COM5"},
        {L"ACPI\\PNP0501", L"(Standard port types)", L"Communications Port (COM1)", L"COM1"},
        {L"ACPI\\PNP0401", L"(Standard port types)", L"Printer Port (LPT1)", L"LPT1"},
    };
    QVector<PortInfo> listing;
    for (const SetupPortRecord& r : records) {
        const PortInfo p = port_info_from_setup(r);
        if (!p.device.isEmpty()) {
            listing.append(p);
        }
    }
    ASSERT_EQ(listing.size(), 5);
    EXPECT_EQ(listing[0].hardware_id, "USB\\VID_1234&PID_5678&REV_0100&MI_00");
    EXPECT_EQ(listing[1].interface_number, 2);
    EXPECT_EQ(listing[2].device, "COM9");

    std::vector<std::unique_ptr<ScriptedPty>> ptys;
    QStringList opened;
    DiscoveryEnv env;
    env.platform = Platform::Windows;
    env.list_ports = [&] { return listing; };
    env.open_port = [&](const QString& device, const PortSettings& settings) {
        opened.append(device);
        ptys.push_back(std::make_unique<ScriptedPty>());
        PortSettings fast = settings;
        fast.read_timeout_ms = 200;
        auto link = open_serial_link(ptys.back()->path(), fast);
        ptys.back()->send(QByteArray::fromHex("fe0161010061"));
        return link;
    };
    EXPECT_EQ(serial_ports(env), (QStringList{"COM3", "COM9"}));
    EXPECT_EQ(opened, (QStringList{"COM3", "COM9"}));
}
