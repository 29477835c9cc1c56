/*
 * Turns request frames and content-file rows into the same value keys. sent_regions can then
 * count, for each region, how many of its values went out. Keys are upper-case hex: "ITEM", or
 * "SYS/ITEM/SUB".
 */
#include "cli/sent_writes.h"

#include <algorithm>

#include "files/text_lines.h"

namespace {

constexpr unsigned char kStart = 0xFE;
constexpr unsigned char kItemCommands = 0x21;
constexpr unsigned char kOsalWrite = 0x09;
constexpr unsigned char kEntryUpdate = 0x35;

// The byte goes through unsigned char so that bytes above 0x7F do not become negative.
unsigned byte_at(const QByteArray& bytes, int i) {
    return static_cast<unsigned char>(bytes.at(i));
}

// Upper-case and zero-padded: hex(0x21, 4) gives "0021".
QString hex(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// A content file's id field ("0x0021") as keys write it; "" when it is not hex.
QString id_key(const QString& field, int digits) {
    // A field works with or without the prefix: "0x0021" and "21" both give "0021" at 4 digits.
    // Empty or non-hex text gives "".
    QString text = field.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text = text.mid(2);
    }
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 16);
    return ok ? hex(value, digits) : QString();
}

}  // namespace

QString written_value_key(const QByteArray& frame) {
    // SOF, length, CMD0, CMD1, data, FCS; ids travel low byte first.
    if (frame.size() < 5 || byte_at(frame, 0) != kStart || byte_at(frame, 2) != kItemCommands) {
        return QString();
    }
    const int length = static_cast<int>(byte_at(frame, 1));
    // The declared data length must fit before the FCS.
    if (frame.size() < 5 + length) {
        return QString();
    }
    const QByteArray data = frame.mid(4, length);
    if (byte_at(frame, 3) == kOsalWrite && data.size() >= 2) {
        // The id travels low byte first: data bytes 34 12 give "1234".
        return hex(byte_at(data, 0) | byte_at(data, 1) << 8, 4);
    }
    if (byte_at(frame, 3) == kEntryUpdate && data.size() >= 5) {
        // For example, data 01 34 12 02 00 gives "01/1234/0002".
        return hex(byte_at(data, 0), 2) + QLatin1Char('/') +
               hex(byte_at(data, 1) | byte_at(data, 2) << 8, 4) + QLatin1Char('/') +
               hex(byte_at(data, 3) | byte_at(data, 4) << 8, 4);
    }
    return QString();
}

QMap<QString, QSet<QString>> content_value_keys(const QString& content_file, bool marked_only) {
    QMap<QString, QSet<QString>> keys;
    QStringList lines;
    // If the file cannot be read, no lines come back and the map stays empty.
    read_text_lines(content_file, lines);
    for (const QString& line : lines) {
        const QStringList f = split_fields(line);
        const QString region = strip_clone_mark(f.at(0));
        if (region.isEmpty() || f.at(0) == kHeaderName ||
            (marked_only && !f.at(0).endsWith(QLatin1Char('*')))) {
            continue;
        }
        QString key;
        // Rows of six or more fields give SYS/ITEM/SUB from fields 2, 1 and 3, in the order that
        // frame keys use. Rows of four or five fields give only the item. Shorter rows give no
        // key.
        if (f.size() >= 6) {
            key = id_key(f.at(2), 2) + QLatin1Char('/') + id_key(f.at(1), 4) + QLatin1Char('/') +
                  id_key(f.at(3), 4);
        } else if (f.size() >= 4) {
            key = id_key(f.at(1), 4);
        }
        if (!key.isEmpty()) {
            // Rows of one region share a single set, so a key repeated within a region counts
            // once.
            keys[region].insert(key);
        }
    }
    return keys;
}

SentRegions sent_regions(const QStringList& regions, const QMap<QString, QSet<QString>>& keys,
                         const QSet<QString>& sent_keys) {
    SentRegions out;
    for (const QString& region : regions) {
        // A region with no keys gets an empty set, counts 0 sent, and lands in unsent.
        const QSet<QString> values = keys.value(region);
        const qsizetype sent = std::count_if(
            values.begin(), values.end(), [&](const QString& k) { return sent_keys.contains(k); });
        if (sent == 0) {
            out.unsent.append(region);
        } else if (sent < values.size()) {
            out.partly.append(region);
        } else {
            out.sent.append(region);
        }
    }
    return out;
}
