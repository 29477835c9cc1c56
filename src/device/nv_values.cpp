/*
 * Parses id and length texts into bounded numbers, checks value texts, converts values between
 * display order and device order, and picks apart read and length replies. Commands call
 * first_problem, which runs read_hex_field on each field in turn. value_text_problem and
 * value_length_problem then gate a value before value_to_device_bytes turns it into request bytes.
 * Replies come back through take_read_reply or take_length_reply, and reverse_hex_pairs. Failure
 * lines, write-reply checks and the doubt check over request serials are also shaped here.
 */
#include "device/nv_values.h"

#include <algorithm>

#include "core/output_log.h"
#include "device/exchange.h"
#include "device/frames.h"

namespace {

bool is_hex_digit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Assumes `c` is already a hex digit. OR-ing with 0x20 folds capitals onto lower case: 'B' (0x42)
// becomes 'b' (0x62), giving 'b' - 'a' + 10 = 11.
unsigned hex_digit_value(QChar c) {
    const char16_t u = c.unicode();
    if (u <= u'9') {
        return u - u'0';
    }
    return (u | 0x20) - u'a' + 10;
}

}  // namespace

bool is_hex_digits(const QString& text) {
    for (const QChar c : text) {
        if (!is_hex_digit(c)) {
            return false;
        }
    }
    return true;
}

QString read_hex_field(const QString& what, const QString& text, unsigned max, unsigned& value) {
    QString digits = text;
    // Only one prefix is stripped, so "0x" alone leaves no digits and is refused below.
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        digits.remove(0, 2);
    }
    if (digits.isEmpty() || !is_hex_digits(digits)) {
        return QStringLiteral("%1 is not hex digits").arg(what);
    }
    const QString max_text = QStringLiteral("0x") + QString::number(max, 16).toUpper();
    // Count the number from the digits, stopping as soon as it passes `max`,
    // so any number of digits is safe.
    unsigned long long n = 0;
    for (const QChar c : digits) {
        // The loop returns as soon as `n` passes `max`, so `n` never grows beyond max * 16 + 15
        // and cannot overflow. For "0x10000" with max 0xFFFF, the fifth digit makes n 0x10000 and
        // the field is refused. Leading zeros keep `n` at 0.
        n = n * 16 + hex_digit_value(c);
        if (n > max) {
            return QStringLiteral("%1 is beyond %2").arg(what, max_text);
        }
    }
    value = static_cast<unsigned>(n);
    return QString();
}

QString value_text_problem(const QString& value) {
    if (!is_hex_digits(value)) {
        return QStringLiteral("value is not hex digits");
    }
    // An empty value passes both checks, since it has no non-hex digits and a size of 0.
    if (value.size() % 2 != 0) {
        return QStringLiteral("value has an odd number of hex digits");
    }
    return QString();
}

QByteArray value_to_device_bytes(const QString& value) {
    QByteArray bytes = QByteArray::fromHex(value.toLatin1());
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

QString reverse_hex_pairs(const QString& hex) {
    QString out;
    out.reserve(hex.size());
    // A size of 6 gives i = 2, 1, 0, taking the pairs at 4, 2 and 0. For a size of 7, i still
    // starts at 2, so the digit at index 6 is never taken.
    for (int i = static_cast<int>(hex.size()) / 2 - 1; i >= 0; --i) {
        out += hex.mid(2 * i, 2);
    }
    return out;
}

QString hex4(unsigned value) {
    // Only the low 16 bits are kept, so the text is always four lower-case digits: 0x12345 gives
    // "2345".
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

ReadReply take_read_reply(const QString& reply) {
    ReadReply r;
    if (reply.size() < 2) {
        return r;
    }
    // The last two characters are the FCS. The length byte sits at characters 8-9 and the value
    // starts at 10.
    const QString rest = reply.left(reply.size() - 2);
    if (rest.size() < 10) {
        return r;  // ends before its length byte
    }
    r.length = rest.mid(8, 2);
    const int length = r.length.toInt(nullptr, 16);
    r.value = rest.mid(10, 2 * length);
    // A length byte of "03" asks for six value characters; if fewer remain before the FCS, `ok` is
    // false.
    r.ok = r.value.size() == 2 * length && reply_fcs_ok(reply);
    return r;
}

QString take_length_reply(const QString& reply) {
    // A reply of LEN, CMD0, CMD1 and FCS alone carries no length; its
    // characters 6-7 would be the FCS.
    if (reply.size() < 10 || !reply_fcs_ok(reply)) {
        return QStringLiteral("0");
    }
    // The DATA is what lies between the six header characters and the two FCS characters, capped
    // at eight characters (four bytes). A 14-character reply gives characters 6-11.
    const QString data = reply.mid(6, std::min<int>(8, static_cast<int>(reply.size()) - 8));
    unsigned length = 0;
    // Bytes are joined low byte first: DATA "4201" gives 0x01, then 0x0142, which is "142".
    for (int i = static_cast<int>(data.size()) / 2 - 1; i >= 0; --i) {
        length = length << 8 | data.mid(2 * i, 2).toUInt(nullptr, 16);
    }
    return length_text(length);
}

QString length_text(unsigned bytes) {
    return QStringLiteral("%1").arg(bytes, 2, 16, QLatin1Char('0'));
}

QString read_failure(const QString& region, const QString& problem) {
    return QStringLiteral("Failure: Could not read %1 (%2)").arg(region, problem);
}

QString doubt_problem(const SerialLink& port, const QList<quint64>& requests) {
    for (const quint64 serial : requests) {
        if (is_doubted(port, serial)) {
            return QLatin1String(kSecondReply);
        }
    }
    return QString();
}

QString confirm_replies(SerialLink& port, const QList<quint64>& requests) {
    // The second settle runs only when the first goes unanswered.
    if (!settle(port) && !settle(port)) {
        return QStringLiteral("no reply to the check that follows");
    }
    return doubt_problem(port, requests);
}

QString first_problem(std::initializer_list<HexField> fields) {
    for (const HexField& f : fields) {
        // Fields read before the failing one keep the values they were given. The failing field's
        // value is left as it was, since read_hex_field sets it only on success.
        const QString problem = read_hex_field(QLatin1String(f.what), f.text, f.max, f.value);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return QString();
}

QString value_length_problem(const QString& value, unsigned stated, const QString& length) {
    if (static_cast<unsigned>(value.size() / 2) == stated) {
        return QString();
    }
    // `length` appears as the caller gave it: the value "0a1b" against a stated length of 3
    // written "0x3" gives "value has 2 bytes, length is 0x3".
    return QStringLiteral("value has %1 bytes, length is %2").arg(value.size() / 2).arg(length);
}

QString write_failure(const QString& region, const QString& problem) {
    return QStringLiteral("Failure: Could not write to: %1 (%2)").arg(region, problem);
}

bool write_confirmed(OutputLog& log, const QString& region, const QString& reply) {
    if (reply.isEmpty()) {
        write_func(log, write_failure(region, QStringLiteral("Empty Return")));
        return false;
    }
    // The status is checked before the FCS, so a non-00 status is reported by its code even if the
    // frame check would fail.
    if (reply_status(reply) != QLatin1String("00")) {
        write_func(log, write_failure(region, reply_code(reply)));
        return false;
    }
    if (!reply_fcs_ok(reply)) {
        write_func(log, write_failure(region, QStringLiteral("reply failed its check")));
        return false;
    }
    return true;
}
