#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The description file behind Help > NVM Regions: one table row per line,
// fields split at ":" with the blanks around them ignored. A line is kept when
// its first three fields are all non-empty; fields after the third are
// ignored, so a description ends at its first ":". Blank lines and lines with
// fewer than three non-empty leading fields are skipped. The first kept line
// is the header. A UTF-8 byte order mark at the start of the file is not part
// of the first field (the file is then read as UTF-8).
struct DescriptionRow {
    QString first;
    QString second;
    QString description;
};

QVector<DescriptionRow> description_rows(const QByteArray& bytes);

// Reads the file at `path`. False, with `error` saying why, when it cannot be
// read.
bool read_description_file(const QString& path, QVector<DescriptionRow>& rows, QString* error);
