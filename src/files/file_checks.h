#pragma once

#include <QString>
#include <QStringList>

class MultiPageKeywords;
class OutputLog;

// Checks of the region configuration file and the content file. Every check
// returns true when something went wrong and has then said why in the log.
// A file that exists but cannot be read, or cannot be rewritten when its
// header is repaired, is reported in one line naming the file.

// True when no file exists at `path`. Writes nothing.
bool file_in_path(const QString& path);

// True when the file is missing, cannot be read, or counts as empty (no first
// character, or a first character that is white space); the reason is then in
// the log.
bool prelim_file_check(OutputLog& log, const QString& path);

// Width of the name column over the file's lines (line ends dropped).
int max_width_file(const QStringList& lines);

// Adds `name`, every leading and trailing "*" removed, to the multi-page
// keyword list, once. An empty name adds nothing.
void table_add(MultiPageKeywords& keywords, const QString& name);

// Region configuration file check with header repair. The name of every
// 5-field row it reaches goes to `keywords`.
bool config_file_format_check(OutputLog& log, const QString& path, MultiPageKeywords& keywords);

// Content file check with header repair. The name of every 6-field row it
// reaches goes to `keywords`.
bool write_file_format_check(OutputLog& log, const QString& path, MultiPageKeywords& keywords);

// The header line that the region file's repair writes for name width
// `width`, ending in "\n".
QString region_header(int width);

// The rule for a content file's name, for the check above and for the
// settings files alike: the last component ends in ".txt", in lower case.
bool has_content_extension(const QString& path);
