// The Linux part of process_figures.h: CLOCK_BOOTTIME, the start time in
// /proc/self/stat and VmRSS in /proc/self/status.
#include <time.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QList>

#include "app/process_figures.h"

qint64 process_clock_ns() {
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Field 22 of /proc/self/stat, in clock ticks since boot.
qint64 process_start_ns() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The command name (field 2) may hold blanks and parentheses; the fields
    // after its closing parenthesis start with field 3.
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 ticks = fields.value(22 - 3).toLongLong(&ok);
    const long per_second = sysconf(_SC_CLK_TCK);
    if (close < 0 || !ok || per_second <= 0) {
        return -1;
    }
    return ticks * (1000000000LL / per_second);
}

qint64 resident_kb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}
