/*
 * Maps Qt's compile-time OS macros to a Platform value, and names each value for display.
 */
#include "core/platform.h"

Platform host_platform() {
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#elif defined(Q_OS_LINUX)
    return Platform::Linux;
#else
    return Platform::Other;
#endif
}

QString platform_name(Platform p) {
    switch (p) {
        case Platform::Windows:
            return QStringLiteral("Windows");
        case Platform::MacOS:
            return QStringLiteral("macOS");
        case Platform::Linux:
            return QStringLiteral("Linux");
        case Platform::Other:
            break;
    }
    // Other breaks out of the switch, so this fallback also names any other value.
    return QStringLiteral("other");
}
