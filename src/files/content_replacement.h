#pragma once

#include <QSaveFile>
#include <QString>

// The new content of an existing content file while a read fills it. The
// rows go to a temporary file beside it, which takes the file's place, with
// the file's permissions, only on commit(); until then, and for good when the
// replacement is dropped without a commit, the file stays as it was.
class ContentReplacement {
public:
    explicit ContentReplacement(const QString& path) : file_(path) {}

    // Starts the replacement. False when there is no file at the path (none
    // is created) or the temporary file cannot be made; error() says why.
    bool open();

    // Where the rows go; usable after a successful open().
    QIODevice& device() { return file_; }

    // Puts the new content in the file's place. False when that failed, or
    // when a write to the temporary file did; the file is then as it was.
    bool commit();

    bool is_open() const { return file_.isOpen(); }
    QString error() const { return error_; }

private:
    QSaveFile file_;
    QString error_;
};
