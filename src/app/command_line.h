#pragma once

#include <QProcessEnvironment>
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
// stderr in one line, and the exit code returned.
std::optional<int> reject_unknown_options(const QStringList& arguments);

// Whether the window's application object can be built, from `env` and the
// whole command line (`arguments`, the program first). On Linux and the other
// X11 and Wayland systems: a Qt platform of its own (-platform, else
// QT_QPA_PLATFORM) that is not xcb or wayland, such as offscreen or minimal;
// otherwise a display for one, DISPLAY (or -display) or WAYLAND_DISPLAY.
// Elsewhere always true. A display that is named but does not answer is left
// to Qt.
bool display_available(const QStringList& arguments, const QProcessEnvironment& env);

// For a start without a display, where the window's application object cannot
// take Qt's own options off `arguments`: an unknown option is reported as
// reject_unknown_options reports it (Qt's options are known here too), else
// the one line that says a display is needed. Returns the exit code.
int refuse_without_display(const QStringList& arguments);
