/*
 * Turns the bytes of the description file into rows. A leading UTF-8 byte order mark is stripped
 * and the rest is read as UTF-8; otherwise decode_text decodes the bytes. Each line whose first
 * three fields are non-empty becomes a row.
 */
#include "files/description_file.h"

#include <QFile>
#include <QFileInfo>

#include "files/text_lines.h"

QVector<DescriptionRow> description_rows(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    const QString text =
        bytes.startsWith(bom) ? QString::fromUtf8(bytes.mid(bom.size())) : decode_text(bytes);
    QVector<DescriptionRow> rows;
    for (const QString& line : split_text_lines(text)) {
        const QStringList fields = split_fields(line);
        if (fields.size() < 3 || fields.at(0).isEmpty() || fields.at(1).isEmpty() ||
            fields.at(2).isEmpty()) {
            continue;
        }
        rows.append({fields.at(0), fields.at(1), fields.at(2)});
    }
    return rows;
}

bool read_description_file(const QString& path, QVector<DescriptionRow>& rows, QString* error) {
    // Rows are emptied first, so a failure never leaves rows from an earlier read behind.
    rows.clear();
    // A folder is turned away before any attempt to open it, with its own reason.
    if (QFileInfo(path).isDir()) {
        if (error) {
            *error = QStringLiteral("it is a folder");
        }
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = f.errorString();
        }
        return false;
    }
    // Any file that opens returns true, even when no line forms a row.
    rows = description_rows(f.readAll());
    return true;
}
