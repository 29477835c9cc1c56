/*
 * Builds and runs the open and save dialogs: configure_file_dialog sets the mode, filter and
 * default suffix, and ask_for_file shows the dialog and passes the chosen path through
 * with_default_suffix.
 */
#include "ui/file_dialogs.h"

#include <QFileInfo>

void configure_file_dialog(QFileDialog& dialog, QFileDialog::AcceptMode mode,
                           const QString& type_name, const QString& suffix) {
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists, while saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!suffix.isEmpty()) {
        dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(type_name, suffix));
    }
    dialog.setDefaultSuffix(suffix);
}

QString with_default_suffix(const QString& path, const QString& suffix) {
    // Example with suffix "csv": "log" becomes "log.csv", while "log.txt", or an existing file
    // named "log", stays as it is.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty() ||
        QFileInfo::exists(path)) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

QString ask_for_file(QWidget* parent, QFileDialog::AcceptMode mode, const QString& type_name,
                     const QString& suffix) {
    QFileDialog dialog(parent);
    configure_file_dialog(dialog, mode, type_name, suffix);
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : with_default_suffix(chosen.first(), suffix);
}
