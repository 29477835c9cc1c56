#include "files/text_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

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

QByteArray byte_order_mark(const QByteArray& bytes) {
    static const QByteArray utf8_mark("\xEF\xBB\xBF");
    return bytes.startsWith(utf8_mark) ? utf8_mark : QByteArray();
}

QString decode_text(const QByteArray& bytes) {
    const QByteArray mark = byte_order_mark(bytes);
    if (!mark.isEmpty()) {
        // Only the one mark is dropped: a second one is text, so that the
        // file reads the same after a rewrite that puts the mark back.
        // Stateless: a character cut off at the very end is read as a
        // replacement character, as it is when a line end follows it once
        // the file has been rewritten, instead of being held back unread.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                        QStringConverter::Flag::Stateless);
        return utf8(bytes.mid(mark.size()));
    }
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
            *error = reason_naming_file(f.errorString(), path);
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

QString reason_naming_file(QString reason, const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    QStringList forms{path, info.absoluteFilePath(), info.canonicalFilePath()};
    for (qsizetype i = 0, n = forms.size(); i < n; ++i) {
        forms.append(QDir::toNativeSeparators(forms.at(i)));
    }
    // The longest first, so no shorter form replaces a part of a longer one.
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& form : forms) {
        if (!form.isEmpty() && form != name) {
            reason.replace(form, name);
        }
    }
    return reason;
}
