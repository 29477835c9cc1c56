#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text files as the tool reads them: the platform's default encoding (UTF-8
// after a byte-order mark), and LF, CR LF and CR all end a line.

// The lines of `text`, each without its line end. A last line without a line
// end is kept; a text that ends with a line end yields no empty last line.
QStringList split_text_lines(const QString& text);

// The same split on the file's bytes (without a byte-order mark), for
// rewriting lines exactly as they were stored. Every encoding the platform uses for text files
// keeps CR and LF as single bytes, so this yields one entry per line of split_text_lines.
QList<QByteArray> split_byte_lines(const QByteArray& bytes);

// Reads the whole file. Returns false (and leaves `lines` empty) when it cannot
// be opened for reading; `error` then says why, naming the file by its last
// component.
bool read_text_lines(const QString& path, QStringList& lines, QString* error = nullptr);

// The UTF-8 byte-order mark at the start of `bytes`, or an empty array when
// they do not start with one. Some editors put it in front of a text file;
// it is not part of the file's first line.
QByteArray byte_order_mark(const QByteArray& bytes);

// Decodes file bytes as the platform's default encoding would; bytes that
// start with a UTF-8 byte-order mark are UTF-8, and the mark is dropped.
QString decode_text(const QByteArray& bytes);

// Encodes text for writing with the platform's line end ("\n" becomes "\r\n"
// on Windows).
QByteArray encode_text(const QString& text);

// The first field of the header row of the region and content files.
inline const QString kHeaderName = QStringLiteral("NV Region");

// One row split by the reading rule: at every ":", each field with the blanks
// at both ends stripped.
QStringList split_fields(const QString& line);

// `name` with every leading and trailing "*" removed.
QString strip_clone_mark(const QString& name);

// The last component of a path, as messages name a file.
QString file_name_of(const QString& path);

// `reason`, a system's text about why the file at `path` could not be read
// or written, with every mention of that path (as given, absolute, resolved,
// or with the platform's separators) replaced by the file's last component.
QString reason_naming_file(QString reason, const QString& path);
