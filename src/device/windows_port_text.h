#pragma once

#include <string>

// Windows: what the system's device set-up interface tells of one serial
// port, and the texts discovery takes from it. Plain C++, so that the Win32
// lister (windows_port_lister.cpp) needs no Qt and this part is tested on
// every platform.

struct SetupPortRecord {
    // The first of the device's hardware ids, such as
    // "USB\VID_1234&PID_5678&REV_0100&MI_00": the interface of a device with
    // several ends with its number, "MI_" and two hex digits.
    std::wstring hardware_id;
    // The maker named in the device's set-up record.
    std::wstring manufacturer;
    // Such as "USB Serial Device (COM3)".
    std::wstring friendly_name;
    // The "PortName" value of the device's registry key, such as "COM3";
    // empty when the key has none.
    std::wstring port_name;
};

// The USB interface number that "MI_xx" in a hardware id names (hex), or -1
// when it names none.
int setup_interface_number(const std::wstring& hardware_id);

// The hardware id text discovery compares: the hardware id, ending with its
// interface number. An id that names no interface is a device with a single
// function, interface 0, and gets "&MI_00" added; anything after the
// interface number is left off.
std::wstring setup_hardware_id_text(const std::wstring& hardware_id);

// The port's device name, "COM" and digits: the registry's PortName when it
// is one, else the one in parentheses at the end of the friendly name; ""
// when neither names a COM port (a printer port, say).
std::wstring setup_port_name(const std::wstring& port_name, const std::wstring& friendly_name);
