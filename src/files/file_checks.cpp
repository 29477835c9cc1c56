#include "files/file_checks.h"

#include <QFile>
#include <QFileInfo>
#include <initializer_list>

#include "core/output_log.h"
#include "files/content_rows.h"
#include "files/multi_page_keywords.h"
#include "files/safe_write.h"
#include "files/text_lines.h"

namespace {

// Replaces whatever the log holds by `lines`, so that the reason stands alone.
void report(OutputLog& log, const QStringList& lines) {
    log.clear_log();
    for (const QString& line : lines) {
        log.append_line(line);
    }
}

// A file as stored, and its lines as the checks read them.
struct FileText {
    QByteArray bytes;
    QStringList lines;
};

// Reads the whole file; when it cannot, says so in one line and returns false.
bool read_file(OutputLog& log, const QString& path, FileText& text, qint64 max_bytes = -1) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        text.bytes = max_bytes < 0 ? file.readAll() : file.read(max_bytes);
        if (file.error() == QFileDevice::NoError) {
            text.lines = split_text_lines(decode_text(text.bytes));
            return true;
        }
    }
    report(log, {QStringLiteral("Could not read %1: %2")
                     .arg(file_name_of(path), reason_naming_file(file.errorString(), path))});
    return false;
}

// An id or length field: "0x" somewhere in it, and one of the allowed sizes
// once its blanks are stripped.
bool hex_field_ok(QStringView field, std::initializer_list<int> sizes) {
    const QStringView f = field.trimmed();
    if (!f.contains(u"0x")) {
        return false;
    }
    for (int size : sizes) {
        if (f.size() == size) {
            return true;
        }
    }
    return false;
}

bool is_decimal_number(QStringView field) {
    const QStringView f = field.trimmed();
    if (f.isEmpty()) {
        return false;
    }
    for (QChar c : f) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// The value of a field written "0x" and hex digits, or -1 when it is not such
// a number.
int hex_value(QStringView field) {
    const QStringView f = field.trimmed();
    if (!f.startsWith(u"0x") || f.size() == 2) {
        return -1;
    }
    int value = 0;
    for (int i = 2; i < f.size(); ++i) {
        const char c = f.at(i).toLatin1();
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

QStringList separator_problem(const QString& file) {
    return {QStringLiteral("The file %1 is not in the correct format.").arg(file),
            QStringLiteral("Make sure to include a separator between row information.")};
}

QStringList item_id_problem(const QString& name) {
    return {QStringLiteral("The Item ID of %1 is not in the correct format.").arg(name),
            QStringLiteral("Make sure it is 0x followed by a four digit value.")};
}

QStringList sys_id_problem(const QString& name) {
    return {QStringLiteral("The System ID of %1 is not in the correct format.").arg(name),
            QStringLiteral("Make sure it is 0x followed by a two digit value.")};
}

QStringList sub_id_problem(const QString& name) {
    return {QStringLiteral("The Sub ID of %1 is not in the correct format.").arg(name),
            QStringLiteral("Make sure it is 0x followed by a four digit value.")};
}

QString length_problem(const QString& name) {
    return QStringLiteral("The length value for %1 should be two characters long.").arg(name);
}

QString data_problem(const QString& name) {
    return QStringLiteral("The data value for %1 does not match the length value specified.")
        .arg(name);
}

bool holds_text_without_separator(const QString& line) {
    return !line.trimmed().isEmpty() && !line.contains(QLatin1Char(':'));
}

// The lines of the first test that a row of the region file fails; empty when
// the row passes.
QStringList region_row_problem(const QString& line, const QString& file,
                               MultiPageKeywords& keywords) {
    if (holds_text_without_separator(line)) {
        return separator_problem(file);
    }
    // Views into the line: no field is copied unless a message names it.
    const QList<QStringView> fields = QStringView(line).split(u':');
    const QString name = fields.at(0).trimmed().toString();
    const int count = static_cast<int>(fields.size());
    if (count == 5 && name != kHeaderName) {
        table_add(keywords, name);
        if (!hex_field_ok(fields.at(1), {6})) {
            return item_id_problem(name);
        }
        if (!hex_field_ok(fields.at(2), {4})) {
            return sys_id_problem(name);
        }
        if (!hex_field_ok(fields.at(3), {6})) {
            return sub_id_problem(name);
        }
        if (!is_decimal_number(fields.at(4))) {
            return {QStringLiteral("The entry value for %1 is incorrect.").arg(name)};
        }
        return {};
    }
    if (count == 2 && name != kHeaderName && !name.isEmpty()) {
        if (!hex_field_ok(fields.at(1), {6})) {
            return {QStringLiteral("The Item ID of %1 is not in the correct format.").arg(name)};
        }
        return {};
    }
    if (count == 3 || count == 4 || count > 5) {
        return {QStringLiteral("There was not enough/too much information provided for: "), name};
    }
    return {};
}

// The lines of the first test that a row of a content file fails; empty when
// the row passes. A Length that is not "0x" and hex digits fails the Length
// test, as its value cannot be compared with the data.
QStringList content_row_problem(const QString& line, const QString& file,
                                MultiPageKeywords& keywords) {
    if (holds_text_without_separator(line)) {
        return separator_problem(file);
    }
    const QList<QStringView> fields = QStringView(line).split(u':');
    const QString name = fields.at(0).trimmed().toString();
    const auto padded_name = [&fields] { return fields.at(0).toString(); };
    const int count = static_cast<int>(fields.size());
    const auto data_matches = [](QStringView length, QStringView data) {
        return data.trimmed().size() / 2 == hex_value(length);
    };
    if (count == 6 && name != kHeaderName) {
        table_add(keywords, name);
        if (!hex_field_ok(fields.at(1), {6})) {
            return item_id_problem(name);
        }
        if (!hex_field_ok(fields.at(2), {4})) {
            return sys_id_problem(name);
        }
        if (!hex_field_ok(fields.at(3), {6})) {
            return sub_id_problem(name);
        }
        if (!hex_field_ok(fields.at(4), {4, 5}) || hex_value(fields.at(4)) < 0) {
            return {length_problem(name)};
        }
        if (!data_matches(fields.at(4), fields.at(5))) {
            return {data_problem(name)};
        }
        return {};
    }
    if (count == 4 && name != kHeaderName && !name.isEmpty()) {
        if (!hex_field_ok(fields.at(1), {6})) {
            return {QStringLiteral("The Item ID of %1 is not in the correct format.")
                        .arg(padded_name())};
        }
        if (!hex_field_ok(fields.at(2), {4, 5, 6}) || hex_value(fields.at(2)) < 0) {
            return {length_problem(padded_name())};
        }
        if (!data_matches(fields.at(2), fields.at(3))) {
            return {data_problem(padded_name())};
        }
        return {};
    }
    if (count == 5 || count > 6) {
        return {QStringLiteral("There was not enough/ too much information provided for: "),
                padded_name()};
    }
    return {};
}

using RowTest = QStringList (*)(const QString& line, const QString& file,
                                MultiPageKeywords& keywords);

// Tests the rows in order and stops at the first that fails, whose lines then
// replace the log. True when a row failed.
bool row_failed(OutputLog& log, const FileText& text, const QString& path, RowTest test,
                MultiPageKeywords& keywords) {
    const QString file = file_name_of(path);
    for (const QString& line : text.lines) {
        const QStringList problem = test(line, file, keywords);
        if (!problem.isEmpty()) {
            report(log, problem);
            return true;
        }
    }
    return false;
}

// Puts `header` in front of the file when its first line lacks one of
// `titles`. The lines follow as they were stored, each ended by the platform's
// line end; a byte-order mark stays first. True when the rewrite failed; the
// file is then as it was.
bool repair_header(OutputLog& log, const QString& path, const FileText& text,
                   const QStringList& titles, const QString& header) {
    if (text.lines.isEmpty()) {
        return false;
    }
    const QString& first = text.lines.first();
    bool has_titles = true;
    for (const QString& title : titles) {
        has_titles = has_titles && first.contains(title);
    }
    if (has_titles) {
        return false;
    }
    // A byte-order mark stays at the very start, in front of the header.
    const QByteArray mark = byte_order_mark(text.bytes);
    const QByteArray body = text.bytes.mid(mark.size());
    const QByteArray line_end = encode_text(QStringLiteral("\n"));
    QByteArray bytes = mark + encode_text(header);
    const bool ends_last_line = body.endsWith('\n');
    if (line_end == "\n" && !body.contains('\r') &&
        body.count('\n') + (ends_last_line ? 0 : 1) == text.lines.size()) {
        // Every line already ends the platform's way: the file follows as it is.
        bytes.reserve(bytes.size() + body.size() + 1);
        bytes += body;
        if (!ends_last_line) {
            bytes += line_end;
        }
    } else {
        QList<QByteArray> stored = split_byte_lines(body);
        if (stored.size() != text.lines.size()) {
            // Not expected for any 8-bit platform encoding; write the lines as read.
            stored.clear();
            for (const QString& line : text.lines) {
                stored.append(encode_text(line));
            }
        }
        for (const QByteArray& line : stored) {
            bytes += line;
            bytes += line_end;
        }
    }
    QString error;
    if (!save_file_bytes(path, bytes, &error)) {
        report(log, {QStringLiteral("Could not update %1: %2").arg(file_name_of(path), error)});
        return true;
    }
    return false;
}

}  // namespace

bool file_in_path(const QString& path) {
    return !QFileInfo::exists(path);
}

bool prelim_file_check(OutputLog& log, const QString& path) {
    const QString file = file_name_of(path);
    if (file_in_path(path)) {
        report(log, {QStringLiteral("File %1 was not found. Place file in directory and re-try.")
                         .arg(file)});
        return true;
    }
    // A few bytes hold the first character in any encoding.
    FileText text;
    if (!read_file(log, path, text, 16)) {
        return true;
    }
    const QString start = decode_text(text.bytes);
    if (start.isEmpty() || start.at(0).isSpace()) {
        report(log, {QStringLiteral("No Content to be read in %1").arg(file)});
        return true;
    }
    return false;
}

int max_width_file(const QStringList& lines) {
    int width = 0;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QStringView name =
            (colon < 0 ? QStringView(line) : QStringView(line).first(colon)).trimmed();
        if (!name.contains(kHeaderName)) {
            width = qMax(width, static_cast<int>(name.size()));
        }
    }
    return width;
}

void table_add(MultiPageKeywords& keywords, const QString& name) {
    keywords.add(name);
}

bool config_file_format_check(OutputLog& log, const QString& path, MultiPageKeywords& keywords) {
    FileText text;
    if (!read_file(log, path, text)) {
        return true;
    }
    const int width = max_width_file(text.lines);
    if (row_failed(log, text, path, region_row_problem, keywords)) {
        return true;
    }
    return repair_header(log, path, text,
                         {kHeaderName, QStringLiteral("Item ID"), QStringLiteral("Sys ID"),
                          QStringLiteral("Sub ID"), QStringLiteral("Entries")},
                         region_header(width));
}

bool write_file_format_check(OutputLog& log, const QString& path, MultiPageKeywords& keywords) {
    if (prelim_file_check(log, path)) {
        return true;
    }
    if (!has_content_extension(path)) {
        log.append_line_no_scroll(
            QStringLiteral("The file chosen did not have the correct extension."));
        return true;
    }
    FileText text;
    if (!read_file(log, path, text)) {
        return true;
    }
    if (row_failed(log, text, path, content_row_problem, keywords)) {
        return true;
    }
    return repair_header(log, path, text,
                         {kHeaderName, QStringLiteral("Item ID"), QStringLiteral("Sub ID"),
                          QStringLiteral("Length"), QStringLiteral("Data")},
                         repaired_content_header());
}

QString region_header(int width) {
    return QStringLiteral("NV Region:").leftJustified(width + 4, QLatin1Char(' ')) +
           QStringLiteral("Item ID:   Sys ID:  Sub ID:  Entries\n");
}

bool has_content_extension(const QString& path) {
    return file_name_of(path).endsWith(QLatin1String(".txt"));
}
