/*
 * Writes bytes through QSaveFile, so the target changes only when commit succeeds and is otherwise
 * left as it was.
 */
#include "files/safe_write.h"

#include <QSaveFile>

#include "files/text_lines.h"

bool save_file_bytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const auto failed = [&] {
        if (error) {
            *error = reason_naming_file(file.errorString(), path);
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return failed();
    }
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelWriting, which sets its own error text.
        const bool result = failed();
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        return failed();
    }
    return true;
}
