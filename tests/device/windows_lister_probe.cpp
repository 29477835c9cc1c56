// A Windows program around the Win32 port lister: it prints each port as
// discovery would see it, and whether discovery would ping it. Cross-compiled
// by a test to prove that the lister and discovery's rules build and link for
// Windows.
#include <cstdio>
#include <string>

#include "device/discovery_rules.h"
#include "device/windows_port_lister.h"

namespace {

// A system text for discovery's rules. The names they look for are ASCII, so
// any other character stands as '?'.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        out += static_cast<unsigned long>(c) < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

int main() {
    for (const SetupPortRecord& port : list_setup_ports()) {
        const std::wstring hardware_id = setup_hardware_id_text(port.hardware_id);
        const bool candidate = is_full_maker_name(narrow(port.manufacturer)) &&
                               names_first_interface(narrow(hardware_id));
        std::wprintf(
            L"%ls\t%ls\t%ls\t%ls\n", setup_port_name(port.port_name, port.friendly_name).c_str(),
            port.manufacturer.c_str(), hardware_id.c_str(), candidate ? L"pinged" : L"skipped");
    }
    return 0;
}
