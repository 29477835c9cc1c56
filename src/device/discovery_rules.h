#pragma once

#include <string>
#include <vector>

// The rules by which discovery picks coordinators out of a platform's list of
// serial ports. Plain C++ without Qt or system calls, so that they build for
// every platform and the Windows cross-compile check covers them. Texts are
// UTF-8.

// The maker string of a coordinator: Windows reports the maker's full name,
// the other platforms either the full or the short one.
bool is_full_maker_name(const std::string& manufacturer);
bool is_maker_name(const std::string& manufacturer);

// Windows: a hardware id text (setup_hardware_id_text) of a device's first
// interface.
bool names_first_interface(const std::string& hardware_id_text);

// Where a serial port sits on the USB bus: the USB device it belongs to (""
// when not known) and its interface number (-1 when not known).
struct UsbPlace {
    std::string usb_device;
    int interface_number = -1;
};

// One flag per port, in order: true for the lowest-numbered serial interface
// of each USB device, and for every port whose device or interface number is
// not known.
std::vector<bool> lowest_interfaces(const std::vector<UsbPlace>& ports);

// macOS: a call-out node, "/dev/cu." and a name.
bool is_call_out_node(const std::string& path);

// macOS: a node of a coordinator's USB modem, "usbmodemL" in its name.
bool is_coordinator_modem(const std::string& path);

// macOS: the display name of a coordinator's call-out node, what follows
// "/dev/cu.usbmodemL" (the whole path when it does not start so), and the tty
// node an operation opens for a display name.
std::string modem_display_name(const std::string& call_out_path);
std::string modem_tty_path(const std::string& display_name);
