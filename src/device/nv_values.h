#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <initializer_list>

class OutputLog;
class SerialLink;

// Helpers shared by the OSAL and multi-page item commands: reading id and
// length texts, turning value texts into the bytes a request carries and a
// read reply's value back into text.
//
// Values are shown most significant byte first and travel in the device's
// order, so both directions reverse the byte order.

// True when every character of `text` is a hex digit (an empty text is).
bool is_hex_digits(const QString& text);

// Reads a hex number written as "0x" (or "0X") and hex digits, or as bare
// hex digits; leading zeros are allowed. Returns "" and sets `value` when it
// is a number no larger than `max`; otherwise a short problem text that names
// the field by `what`: "{what} is not hex digits" or "{what} is beyond 0x..".
QString read_hex_field(const QString& what, const QString& text, unsigned max, unsigned& value);

// One id or length text to read with read_hex_field.
struct HexField {
    const char* what;
    const QString& text;
    unsigned max;
    unsigned& value;
};

// Reads the fields in order; the first problem, or "" when all are usable.
QString first_problem(std::initializer_list<HexField> fields);

// "value has N bytes, length is {length}" when the value's byte count is not
// `stated`, else "".
QString value_length_problem(const QString& value, unsigned stated, const QString& length);

// What a write or an update got.
struct WriteSent {
    bool confirmed = false;   // the device confirmed every piece; else a line was logged
    bool unanswered = false;  // not confirmed because no reply came at all
    QList<quint64> requests;
    // What was sent, in the device's order from offset 0, and whether that
    // is the whole value (an old group table row writes only its start).
    QByteArray bytes;
    bool whole = true;
};

// "Failure: Could not write to: {region} ({problem})".
QString write_failure(const QString& region, const QString& problem);

// Examines the reply to a write or update: no reply, a status other than
// "00" and a "00" reply that fails its frame check are reported with
// write_failure. True when the device confirmed the write.
bool write_confirmed(OutputLog& log, const QString& region, const QString& reply);

// Checks a value text: "" when it is hex digits of an even count, otherwise
// "value is not hex digits" or "value has an odd number of hex digits".
QString value_text_problem(const QString& value);

// The bytes of a checked value text in the device's order: the last pair of
// hex digits first. "0a1b" gives the bytes 1B 0A.
QByteArray value_to_device_bytes(const QString& value);

// Reverses the pairs of a hex text, last pair first: "0a0b0c" gives
// "0c0b0a". A trailing odd digit is dropped.
QString reverse_hex_pairs(const QString& hex);

// A 16-bit number as the four hex digits frame_append takes.
QString hex4(unsigned value);

// The usable parts of a read reply whose status was "00".
struct ReadReply {
    bool ok = false;  // frame check passed, the length byte and the whole value are present
    QString length;   // the reply's length byte, two lower-case hex digits
    QString value;    // the value as received (device order), possibly short
};

// Splits off the received FCS, takes the length byte (characters 8-9) and
// the value (the next twice-the-length-byte characters, or fewer when the
// text ends earlier) and checks the frame. A reply that ends before its
// length byte, or before the end of the value its length byte announces,
// fails.
ReadReply take_read_reply(const QString& reply);

// The length a length query's reply carries, all its DATA bytes (up to four,
// low byte first), as lower-case hex digits, at least two: "74", "142". "0"
// when there is no usable reply: none, one that fails its frame check, or one
// without DATA.
QString take_length_reply(const QString& reply);

// A byte count as lower-case hex digits, at least two: 0x74 gives "74".
QString length_text(unsigned bytes);

// "Failure: Could not read {region} ({problem})".
QString read_failure(const QString& region, const QString& problem);

// The problem confirm_replies names when a request got a second reply.
inline constexpr const char* kSecondReply = "a second reply came";

// Settles the link (device/exchange.h), once more when the first ping goes
// unanswered, and tells whether every request of `requests` had exactly one
// reply: "" when so, otherwise the problem for a failure line ("a second
// reply came", or "no reply to the check that follows" when the device did not
// answer the settling ping).
QString confirm_replies(SerialLink& port, const QList<quint64>& requests);

// Only the look at the requests, for a link settled already: "" or "a second
// reply came".
QString doubt_problem(const SerialLink& port, const QList<quint64>& requests);
