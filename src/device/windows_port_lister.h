#pragma once

#include <vector>

#include "device/windows_port_text.h"

// Windows only: the present devices of the Ports set-up class, in the order
// the system lists them, read through the device set-up interface. Plain
// Win32; built only for Windows (and cross-compiled as a test elsewhere).
std::vector<SetupPortRecord> list_setup_ports();
