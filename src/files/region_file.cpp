/*
 * Gives the region configuration file's lines once the file has passed its check, and turns those
 * lines into region rows. checked_region_lines runs config_file_format_check first, which may
 * rewrite the header, and then reads the file again so that the lines hold any repaired header.
 */
#include "files/region_file.h"

#include <utility>

#include "core/output_log.h"
#include "files/file_checks.h"
#include "files/text_lines.h"

bool checked_region_lines(OutputLog& log, const QString& path, MultiPageKeywords& keywords,
                          QStringList& lines) {
    lines.clear();
    // A missing file returns false here without writing anything to the log.
    if (file_in_path(path) || config_file_format_check(log, path, keywords)) {
        return false;
    }
    QString error;
    if (!read_text_lines(path, lines, &error)) {
        log.append_line(QStringLiteral("Could not read %1: %2").arg(file_name_of(path), error));
        return false;
    }
    return true;
}

bool is_region_row(const QStringList& fields) {
    return fields.size() >= 2 && !fields.at(0).isEmpty() && fields.at(0) != kHeaderName &&
           !fields.at(1).isEmpty();
}

QList<RegionRow> region_rows(const QStringList& lines) {
    QList<RegionRow> rows;
    for (const QString& line : lines) {
        QStringList fields = split_fields(line);
        if (!is_region_row(fields)) {
            continue;
        }
        QString name = strip_clone_mark(fields.at(0));
        // A name made only of asterisks, such as "**", strips to empty and is skipped.
        if (!name.isEmpty()) {
            // Fields are already trimmed, so "*A" gives name "A" unmarked, while "A*" is marked.
            const bool marked = fields.at(0).endsWith(QLatin1Char('*'));
            rows.append({std::move(name), marked, std::move(fields)});
        }
    }
    return rows;
}
