// The settings file parser on any bytes: it never fails, a mode it accepts is
// 0 to 3, and the regions it reads are written back and read again the same.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "files/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LoadedSettings loaded = parse_settings(bytes);
    if (loaded.mode && (*loaded.mode < 0 || *loaded.mode > 3)) {
        std::abort();
    }
    if (loaded.regions) {
        SavedChoices choices;
        choices.mode = loaded.mode.value_or(0);
        choices.regions = *loaded.regions;
        const LoadedSettings again = parse_settings(format_settings(choices));
        if (!again.regions || *again.regions != *loaded.regions || again.mode != choices.mode) {
            std::abort();
        }
    }
    // The companion name is formed from whatever path a dialog gives.
    (void)companion_name(QString::fromUtf8(bytes));
    return 0;
}
