#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A coordinator's memory as an image file or a saved image holds it: OSAL
// items by "ITEM", entries by "SYS/ITEM/SUB" (upper-case hex digits), each
// with its value most significant byte first, in lower case.
using NvValues = QMap<QString, QString>;

inline QString hex_key(const QString& field) {
    return field.trimmed().mid(2).toUpper();
}

inline NvValues nv_values(const QString& image) {
    NvValues values;
    for (const QString& line : image.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList f = line.split(QLatin1Char(':'));
        for (QString& x : f) {
            x = x.trimmed();
        }
        if (f.first() == QStringLiteral("NV Region") || f.first().startsWith('#')) {
            continue;
        }
        if (f.size() == 4) {
            values.insert(hex_key(f[1]), f[3].toLower());
        } else if (f.size() == 6) {
            values.insert(hex_key(f[2]) + '/' + hex_key(f[1]) + '/' + hex_key(f[3]),
                          f[5].toLower());
        }
    }
    return values;
}
