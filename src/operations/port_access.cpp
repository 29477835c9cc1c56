#include "operations/port_access.h"

#include <typeinfo>

QString port_as_named(Platform platform, const QString& display_name, const QString& path) {
    return platform == Platform::MacOS ? path : display_name;
}

QString port_inaccessible_line(const QString& port) {
    return QStringLiteral("%1 is no longer accessible.").arg(port);
}

QString port_lost_line(const QString& port, const QString& path, const PortError& error) {
    QString reason = QString::fromStdString(error.what());
    // The serial link puts the port's name or path in front: the line names
    // the port already.
    const int colon = reason.indexOf(QStringLiteral(": "));
    if (colon > 0 && !path.isEmpty() && path.endsWith(reason.left(colon))) {
        reason = reason.mid(colon + 2);
    }
    while (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    // The system's own words ("Inappropriate ioctl for device") tell a user
    // little; they stay in parentheses for whoever looks further.
    if (typeid(error) == typeid(PortError)) {
        reason = QStringLiteral("the device was unplugged or stopped answering (%1)").arg(reason);
    }
    return QStringLiteral("Connection to %1 lost: %2.").arg(port, reason);
}
