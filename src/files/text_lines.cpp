#include "files/text_lines.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Splits at LF, CR LF and CR; a text that ends with a line end yields no
// empty last line. Each line is taken whole from the text, never built up a
// character at a time.
template <class Text>
QList<Text> split_at_line_ends(const Text& text) {
    QList<Text> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(text.mid(start, i - start));
            if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

}  // namespace

QStringList split_text_lines(const QString& text) {
    return split_at_line_ends(text);
}

QList<QByteArray> split_byte_lines(const QByteArray& bytes) {
    return split_at_line_ends(bytes);
}

QString decode_text(const QByteArray& bytes) {
    return QString::fromLocal8Bit(bytes);
}

QByteArray encode_text(const QString& text) {
#ifdef Q_OS_WIN
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.toLocal8Bit();
#else
    return text.toLocal8Bit();
#endif
}

bool read_text_lines(const QString& path, QStringList& lines, QString* error) {
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = f.errorString();
        }
        return false;
    }
    lines = split_text_lines(decode_text(f.readAll()));
    return true;
}

QStringList split_fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(':'));
    for (QString& f : fields) {
        f = f.trimmed();
    }
    return fields;
}

QString strip_clone_mark(const QString& name) {
    int begin = 0;
    int end = name.size();
    while (begin < end && name.at(begin) == QLatin1Char('*')) {
        ++begin;
    }
    while (end > begin && name.at(end - 1) == QLatin1Char('*')) {
        --end;
    }
    return name.mid(begin, end - begin);
}

QString file_name_of(const QString& path) {
    return QFileInfo(path).fileName();
}
