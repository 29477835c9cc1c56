/*
 * Holds the string rules that discovery applies to a port list: maker names matched exactly, the
 * Windows first-interface test on a hardware id's last character, a filter that keeps each USB
 * device's lowest interface, and the macOS modem node names.
 */
#include "device/discovery_rules.h"

namespace {

const std::string kMakerFull = "Corveth Incorporated";
const std::string kMakerShort = "Corveth";
const std::string kCallOutDir = "/dev/cu.";
const std::string kModemCallOut = "/dev/cu.usbmodemL";
const std::string kModemTty = "/dev/tty.usbmodemL";
const std::string kModemMark = "usbmodemL";

// A text shorter than start is compared whole against it and so never matches.
bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

bool is_full_maker_name(const std::string& manufacturer) {
    return manufacturer == kMakerFull;
}

bool is_maker_name(const std::string& manufacturer) {
    return manufacturer == kMakerFull || manufacturer == kMakerShort;
}

bool names_first_interface(const std::string& hardware_id_text) {
    return !hardware_id_text.empty() && hardware_id_text.back() == '0';
}

std::vector<bool> lowest_interfaces(const std::vector<UsbPlace>& ports) {
    std::vector<bool> kept(ports.size(), true);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const UsbPlace& p = ports[i];
        // A port whose device or interface is unknown keeps true and is never compared.
        if (p.usb_device.empty() || p.interface_number < 0) {
            continue;
        }
        for (const UsbPlace& q : ports) {
            // Only a smaller known number on the same device drops a port; with interfaces 0, 2, 2
            // on one device the flags are true, false, false.
            if (q.usb_device == p.usb_device && q.interface_number >= 0 &&
                q.interface_number < p.interface_number) {
                kept[i] = false;
                break;
            }
        }
    }
    return kept;
}

bool is_call_out_node(const std::string& path) {
    return starts_with(path, kCallOutDir);
}

bool is_coordinator_modem(const std::string& path) {
    return path.find(kModemMark) != std::string::npos;
}

std::string modem_display_name(const std::string& call_out_path) {
    // For example, "/dev/cu.usbmodemL123" gives "123", and modem_tty_path turns that into
    // "/dev/tty.usbmodemL123".
    return starts_with(call_out_path, kModemCallOut) ? call_out_path.substr(kModemCallOut.size())
                                                     : call_out_path;
}

std::string modem_tty_path(const std::string& display_name) {
    return kModemTty + display_name;
}
