#pragma once

#include <QByteArray>
#include <QString>

// Replaces the whole content of the file at `path` with `bytes`, all or
// nothing: the bytes go to a temporary file beside it, which takes the file's
// place only once everything was written. On failure the file is left as it
// was, and `error` (when given) says why, naming the file by its last
// component.
bool save_file_bytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
