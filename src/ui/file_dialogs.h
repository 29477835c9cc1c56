#pragma once

#include <QFileDialog>
#include <QString>

// The real open-file and save-file dialogs behind the Services seam.

// Sets `dialog` up to open an existing file (AcceptOpen) or to name a file to
// save (AcceptSave). It offers one file type, "type_name (*.suffix)", and adds
// ".suffix" to a typed name without an extension. An empty suffix offers every
// file and adds nothing.
void configure_file_dialog(QFileDialog& dialog, QFileDialog::AcceptMode mode,
                           const QString& type_name, const QString& suffix);

// `path` with ".suffix" added when its name has no extension and no file of
// that name exists; for dialogs of the platform that leave the suffix to the
// caller. An empty path (a cancelled dialog) stays empty.
QString with_default_suffix(const QString& path, const QString& suffix);

// Shows a dialog set up as above and returns the chosen path, or "" when it
// was cancelled.
QString ask_for_file(QWidget* parent, QFileDialog::AcceptMode mode, const QString& type_name,
                     const QString& suffix);
