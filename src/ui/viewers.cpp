#include "ui/viewers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/safe_write.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "ui/main_window.h"

namespace {

// Why the file at `path` cannot be read now, or "" when it can.
QString unreadable_reason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("no such file");
    }
    if (!info.isFile()) {
        return QStringLiteral("not a regular file");
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return f.errorString();
    }
    return QString();
}

// Opens the file in its default application, or says in one line why not;
// an application that does not open names the whole path, so that the user
// can open the file by hand.
void open_in_default_app(MainWindow& window, const QString& path) {
    const QString reason = unreadable_reason(path);
    if (!reason.isEmpty()) {
        window.append_line(QStringLiteral("Could not read %1: %2").arg(file_name_of(path), reason));
        return;
    }
    if (!window.services().open_with_default_app(path)) {
        window.append_line(QStringLiteral("Could not open %1 in its default application.")
                               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
}

}  // namespace

void open_read_file(MainWindow& window, const Workspace& workspace) {
    open_in_default_app(window, workspace.content_file);
}

void open_config_file(MainWindow& window, const Workspace& workspace) {
    open_in_default_app(window, workspace.id_file);
}

void log_output(MainWindow& window) {
    const QString path = window.services().save_file_dialog(
        &window, QStringLiteral("Text Document"), QStringLiteral("txt"));
    if (path.isEmpty()) {
        return;
    }
    QString text;
    for (int i = 0; i < window.line_count(); ++i) {
        text += window.line(i) + QLatin1Char('\n');
    }
    QString error;
    if (!save_file_bytes(path, encode_text(text), &error)) {
        window.append_line(QStringLiteral("Could not save %1: %2").arg(file_name_of(path), error));
    }
}
