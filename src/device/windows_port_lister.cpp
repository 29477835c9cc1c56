// Lists serial ports through the Win32 device set-up interface. Windows only.
#include "device/windows_port_lister.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on

namespace {

// The Ports device set-up class, {4D36E978-E325-11CE-BFC1-08002BE10318}.
const GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// A text property of the device; of a list of texts, the first.
std::wstring text_property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD type = 0;
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size);
    if (size == 0) {
        return std::wstring();
    }
    // Room for the terminators a badly written value may lack.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 2, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                           reinterpret_cast<BYTE*>(text.data()), size, nullptr) ||
        (type != REG_SZ && type != REG_MULTI_SZ)) {
        return std::wstring();
    }
    return std::wstring(text.data());
}

// The "PortName" value of the device's own registry key.
std::wstring port_name_value(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE) {
        return std::wstring();
    }
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

}  // namespace

std::vector<SetupPortRecord> list_setup_ports() {
    std::vector<SetupPortRecord> ports;
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        return ports;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        SetupPortRecord port;
        port.hardware_id = text_property(set, device, SPDRP_HARDWAREID);
        port.manufacturer = text_property(set, device, SPDRP_MFG);
        port.friendly_name = text_property(set, device, SPDRP_FRIENDLYNAME);
        port.port_name = port_name_value(set, device);
        ports.push_back(port);
    }
    SetupDiDestroyDeviceInfoList(set);
    return ports;
}
