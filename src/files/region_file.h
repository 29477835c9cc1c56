#pragma once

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
