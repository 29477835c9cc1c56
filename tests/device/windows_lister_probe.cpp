// A Windows program around the Win32 port lister: it prints each port as
// discovery would see it. Cross-compiled by a test to prove the lister builds
// and links for Windows.
#include <cstdio>

#include "device/windows_port_lister.h"

int main() {
    for (const SetupPortRecord& port : list_setup_ports()) {
        std::wprintf(L"%ls\t%ls\t%ls\n",
                     setup_port_name(port.port_name, port.friendly_name).c_str(),
                     port.manufacturer.c_str(), setup_hardware_id_text(port.hardware_id).c_str());
    }
    return 0;
}
