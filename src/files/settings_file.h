#pragma once

#include "files/file_checks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The settings file of Save Settings and Load Settings: seven lines that keep
// the window's choices.
//   1 the application mode, 0 to 3
//   2 the selected read port, 3 the selected write port
//   4 the selected regions, each followed by ":"
//   5 "label:text:" for every value entry that is not empty
//   6 every item of the region list, each followed by ":"
//   7 "0", or "1*" and the content file path
// Formatting and parsing live here, apart from the window; parsing takes any
// bytes at all and never fails.

struct SavedValue {
    QString label;
    QString text;
};

struct SavedChoices {
    int mode = 0;
    QStringList read_ports;
    QStringList write_ports;
    QStringList regions;
    QList<SavedValue> values;
    QStringList region_items;
    bool write_from_file = false;
    QString content_file;
};

// The file's bytes: platform encoding and line ends; the last line has a line
// end only when the switch is on.
QByteArray format_settings(const SavedChoices& choices);

// What a settings file holds, line by line; a line the file lacks is absent.
struct LoadedSettings {
    // Line 1. `mode` is set when the line is a whole number from 0 to 3.
    bool has_mode_line = false;
    std::optional<int> mode;
    // Lines 2 to 4: the non-empty pieces between ":".
    std::optional<QStringList> read_ports;
    std::optional<QStringList> write_ports;
    std::optional<QStringList> regions;
    // Line 5: label and text pairs, in file order. A label without a text
    // after it is dropped.
    std::optional<QList<SavedValue>> values;
    // Line 7.
    enum class Switch { Absent, Off, On, Other };
    Switch write_switch = Switch::Absent;
    QString content_file;  // for On: everything after the first "*"
};

LoadedSettings parse_settings(const QByteArray& bytes);

// The companion region file of a settings file: every ".", "t" and "x"
// stripped from both ends of the path, then "_ID.txt".
QString companion_name(const QString& settings_path);

// Why `path` may not serve as the content file named by a settings file, or
// "" when it may: it must be an absolute path naming an existing regular file
// whose name (and, for a link, its target's) has the content file extension.
QString content_file_problem(const QString& path);

// Why bytes read as a settings file are not one, or "" when they may be:
// a NUL byte, or bytes that are not text in the encoding the file is read in
// (UTF-8 after a byte-order mark, the platform's own otherwise).
QString settings_text_problem(const QByteArray& bytes);
