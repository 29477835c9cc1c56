#include "files/text_lines.h"

#include <QFile>
#include <QFileInfo>

QStringList split_text_lines(const QString& text) {
    QStringList lines;
    QString current;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines;
}

QList<QByteArray> split_byte_lines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray current;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(current);
            current.clear();
            if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') {
                ++i;
            }
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines;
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
