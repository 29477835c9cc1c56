#include "files/settings_file.h"

#include "files/file_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "files/text_lines.h"

namespace {

// Each item gets a trailing colon: {"A", "B"} gives "A:B:"; an empty list gives "".
QString joined_with_colons(const QStringList& items) {
    QString line;
    for (const QString& item : items) {
        line += item + QLatin1Char(':');
    }
    return line;
}

// Drops the empty pieces that a trailing or doubled colon leaves: "A:B:" gives {"A", "B"}.
QStringList non_empty_pieces(const QString& line) {
    QStringList pieces;
    for (const QString& piece : line.split(QLatin1Char(':'))) {
        if (!piece.isEmpty()) {
            pieces.append(piece);
        }
    }
    return pieces;
}

bool is_strip_char(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('t') || c == QLatin1Char('x');
}

}  // namespace

QByteArray format_settings(const SavedChoices& c) {
    QString text;
    text += QString::number(c.mode) + QLatin1Char('\n');
    text += c.read_ports.join(QString()) + QLatin1Char('\n');
    text += c.write_ports.join(QString()) + QLatin1Char('\n');
    text += joined_with_colons(c.regions) + QLatin1Char('\n');
    for (const SavedValue& v : c.values) {
        text += v.label + QLatin1Char(':') + v.text + QLatin1Char(':');
    }
    text += QLatin1Char('\n');
    text += joined_with_colons(c.region_items) + QLatin1Char('\n');
    // Only the "1*" form ends with a line end; "0" is the last byte of the file.
    if (c.write_from_file) {
        text += QStringLiteral("1*") + c.content_file + QLatin1Char('\n');
    } else {
        text += QLatin1Char('0');
    }
    return encode_text(text);
}

LoadedSettings parse_settings(const QByteArray& bytes) {
    const QStringList lines = split_text_lines(decode_text(bytes));
    LoadedSettings s;
    const auto line = [&lines](int i) -> std::optional<QString> {
        if (i < lines.size()) {
            return lines.at(i);
        }
        return std::nullopt;
    };
    if (const auto first = line(0)) {
        s.has_mode_line = true;
        bool ok = false;
        const int mode = first->trimmed().toInt(&ok);
        // A line such as "7" or "x" still sets has_mode_line but leaves mode unset.
        if (ok && mode >= 0 && mode <= 3) {
            s.mode = mode;
        }
    }
    if (const auto l = line(1)) {
        s.read_ports = non_empty_pieces(*l);
    }
    if (const auto l = line(2)) {
        s.write_ports = non_empty_pieces(*l);
    }
    if (const auto l = line(3)) {
        s.regions = non_empty_pieces(*l);
    }
    if (const auto l = line(4)) {
        const QStringList pieces = l->split(QLatin1Char(':'));
        QList<SavedValue> values;
        // Pieces are read in pairs: "a:1:b:2:" splits into a, 1, b, 2 and an empty last piece,
        // giving pairs (a,1) and (b,2); a pair with an empty label is skipped.
        for (int i = 0; i + 1 < pieces.size(); i += 2) {
            if (!pieces.at(i).isEmpty()) {
                values.append({pieces.at(i), pieces.at(i + 1)});
            }
        }
        s.values = values;
    }
    if (const auto l = line(6)) {
        const int star = l->indexOf(QLatin1Char('*'));
        const QString first = star < 0 ? *l : l->left(star);
        if (first == QLatin1String("0")) {
            s.write_switch = LoadedSettings::Switch::Off;
        } else if (first == QLatin1String("1") && star >= 0 &&
                   l->mid(star + 1) != QLatin1String(" ")) {
            s.write_switch = LoadedSettings::Switch::On;
            s.content_file = l->mid(star + 1);
        } else {
            s.write_switch = LoadedSettings::Switch::Other;
        }
    }
    return s;
}

// For example, "/home/a/save.txt" loses ".txt" at the end and nothing at the start, giving
// "/home/a/save_ID.txt".
QString companion_name(const QString& settings_path) {
    int begin = 0;
    int end = settings_path.size();
    while (begin < end && is_strip_char(settings_path.at(begin))) {
        ++begin;
    }
    while (end > begin && is_strip_char(settings_path.at(end - 1))) {
        --end;
    }
    return settings_path.mid(begin, end - begin) + QStringLiteral("_ID.txt");
}

QString content_file_problem(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return QStringLiteral("not a full path");
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return QStringLiteral("no such file");
    }
    if (!info.isFile()) {
        return QStringLiteral("not a regular file");
    }
    // The canonical path resolves links, so a ".txt" link whose target lacks the extension fails;
    // the checks run in order, and the first one that fails gives the reason.
    if (!has_content_extension(path) || !has_content_extension(info.canonicalFilePath())) {
        return QStringLiteral("not a .txt file");
    }
    return QString();
}

QString settings_text_problem(const QByteArray& bytes) {
    if (bytes.contains('\0')) {
        return QStringLiteral("not a text file");
    }
    const QByteArray mark = byte_order_mark(bytes);
    // The mark is already cut off by mid; ConvertInitialBom keeps a second mark as a character, as
    // decode_text does.
    QStringDecoder decoder =
        mark.isEmpty()
            ? QStringDecoder(QStringConverter::System)
            : QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // Decoding is what finds the bytes that are no text.
    [[maybe_unused]] const QString decoded = decoder.decode(bytes.mid(mark.size()));
    if (decoder.hasError()) {
        return QStringLiteral("not a text file");
    }
    return QString();
}
