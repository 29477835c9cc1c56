#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MultiPageKeywords;
class OutputLog;

// The lines of the region configuration file at `path` after it passed its
// check, which may repair its header first and adds to `keywords`. Returns
// false, with the lines empty, when there is no file or it failed its check;
// a failed check has reported itself in the log.
bool checked_region_lines(OutputLog& log, const QString& path, MultiPageKeywords& keywords,
                          QStringList& lines);

// Whether a row split by the reading rule names a region that the window
// lists: first field not empty and not "NV Region", second field not empty.
bool is_region_row(const QStringList& fields);

// A region row of the region file as the window lists it and the flows read
// it: its name without the clone mark, whether the file marks it for cloning
// (its name ends in "*"), and its fields as split_fields gives them.
struct RegionRow {
    QString name;
    bool marked = false;
    QStringList fields;
};

// The region rows of `lines`, in file order: the rows is_region_row accepts
// whose name is more than clone marks.
QList<RegionRow> region_rows(const QStringList& lines);
