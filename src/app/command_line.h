#pragma once

#include <QStringList>
#include <optional>

// The tool's command line: --help and --version, as desktop programs on
// Linux have them, and no other option of its own.
//
// Both are answered before the window's application object exists, so they
// work without a display; everything else waits until that object has taken
// Qt's own options (-platform, -style, ...) off the command line.

// Answers --help or --version on stdout. Returns the exit code when the
// program is to end here; nothing when it is to go on.
std::optional<int> answer_help_or_version(int argc, char** argv);

// `arguments` as QApplication left them: an unknown option is reported on
// stderr, and the exit code returned.
std::optional<int> reject_unknown_options(const QStringList& arguments);
