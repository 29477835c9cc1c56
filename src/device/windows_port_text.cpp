/*
 * Turns the raw texts of one device set-up record into what discovery compares: the USB interface
 * number in a hardware id, the id cut off right after that number, and a COM name from PortName or
 * the friendly name. Both id functions find the "MI_" through interface_part and read at most two
 * hex digits after it, so the number and the cut text always agree.
 */
#include "device/windows_port_text.h"

#include <cwctype>

namespace {

// True only for upper-case "COM" followed by one or more digits: "COM3" and "COM12" pass, while
// "COM", "com3" and "COM3A" do not.
bool is_com_name(const std::wstring& name) {
    if (name.size() < 4 || name.compare(0, 3, L"COM") != 0) {
        return false;
    }
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') {
            return false;
        }
    }
    return true;
}

int hex_digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// Where the "MI_" of an interface part starts ("&MI_" or "\MI_", either
// case), or npos.
std::size_t interface_part(const std::wstring& id) {
    // Starting at 1 lets the check look one character back for the separator. The test i + 3 <
    // size makes sure a hex digit follows "MI_". An "MI_" at the very start of the id, with no
    // separator before it, is never found.
    for (std::size_t i = 1; i + 3 < id.size(); ++i) {
        const bool after_separator = id[i - 1] == L'&' || id[i - 1] == L'\\';
        if (after_separator && std::towupper(static_cast<wint_t>(id[i])) == L'M' &&
            std::towupper(static_cast<wint_t>(id[i + 1])) == L'I' && id[i + 2] == L'_' &&
            hex_digit(id[i + 3]) >= 0) {
            return i;
        }
    }
    return std::wstring::npos;
}

}  // namespace

int setup_interface_number(const std::wstring& hardware_id) {
    const std::size_t at = interface_part(hardware_id);
    if (at == std::wstring::npos) {
        return -1;
    }
    int number = 0;
    // At most two hex digits are read, so "...&MI_0A" gives 10 and "...&MI_1" gives 1.
    for (std::size_t i = at + 3; i < hardware_id.size() && i < at + 5; ++i) {
        const int d = hex_digit(hardware_id[i]);
        if (d < 0) {
            break;
        }
        number = number * 16 + d;
    }
    return number;
}

std::wstring setup_hardware_id_text(const std::wstring& hardware_id) {
    const std::size_t at = interface_part(hardware_id);
    if (at == std::wstring::npos) {
        return hardware_id + L"&MI_00";
    }
    std::size_t end = at + 3;
    while (end < hardware_id.size() && end < at + 5 && hex_digit(hardware_id[end]) >= 0) {
        ++end;
    }
    return hardware_id.substr(0, end);
}

std::wstring setup_port_name(const std::wstring& port_name, const std::wstring& friendly_name) {
    if (is_com_name(port_name)) {
        return port_name;
    }
    // Trailing blanks are skipped, so "USB Serial Device (COM3) " still yields "COM3" from its
    // last parenthesis.
    const std::size_t close = friendly_name.find_last_not_of(L' ');
    if (close == std::wstring::npos || friendly_name[close] != L')') {
        return std::wstring();
    }
    const std::size_t open = friendly_name.rfind(L'(', close);
    if (open == std::wstring::npos) {
        return std::wstring();
    }
    const std::wstring inside = friendly_name.substr(open + 1, close - open - 1);
    return is_com_name(inside) ? inside : std::wstring();
}
