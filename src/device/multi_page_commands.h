#pragma once

#include <QList>
#include <QString>

#include "device/nv_values.h"

class OutputLog;
class QIODevice;
class SerialLink;

// Commands on multi-page items: tables of entries addressed by a system id,
// an item id and a sub id.
//
// Ids arrive as text, "0x" and hex digits; the entry count as decimal digits
// (the end of the sub-id range, not included); values as hex digit text, most
// significant byte first. A text that cannot be turned into the exact bytes
// of a request sends nothing: the commands that log say why in one
// "Failure: " line naming the region. Port errors (PortError, NoReplyError
// among them: see device/exchange.h) pass to the caller.

// Length query for one entry, always with system id 0x01: its whole length
// as lower-case hex digits, at least two ("0a", "108"), or "0" when there was
// no usable reply (or an id is not usable). The region name is not used.
QString sys_nv_length(SerialLink& port, const QString& region, const QString& item_id,
                      const QString& sub_id);

// One entry read whole, before it is confirmed.
struct EntryValue {
    unsigned sub = 0;
    QString length;  // lower-case hex digits, at least two
    QString value;   // most significant byte first
    QList<quint64> requests;
};

// The entries of a table read from the device, before they are confirmed.
struct TableValues {
    QList<EntryValue> entries;
    // Entries not read, each named in a failure line: refused, cut, not
    // answered, or skipped once the table was given up.
    int failed = 0;
    // Nothing was asked: an id or the count was not usable (one line said so).
    bool refused = false;
};

// Reads every sub id from `start_sub_id` up to `entry_count` - 1. Each entry
// is asked for with `length`, the length of the first entry (its whole length
// from sys_nv_length); an entry whose reply may have been cut is measured and
// read on at offsets. A `length` of 0 has every entry measured first.
// Entries answered with status 0A twice in a row are not held by the device
// and are passed over in silence; every other failure is one line,
// "Failure: Could not read {region} entry 0x{SUB} ({problem})". After three
// entries in a row without any reply the rest of the table is given up, in
// one line. Sub ids stop at 0xFFFF.
TableValues read_table_values(OutputLog& log, SerialLink& port, const QString& region,
                              const QString& item_id, const QString& sys_id,
                              const QString& start_sub_id, const QString& length,
                              const QString& entry_count);

// What a multi-page read got: the rows it wrote, and the entries it did not
// read (each named in a line). Entries the device does not hold count in
// neither.
struct EntriesRead {
    int rows = 0;
    int unread = 0;

    // Something was read and nothing was lost on the way.
    bool complete() const { return rows > 0 && unread == 0; }
};

// read_table_values, then, once the device is known to have answered each
// request once, one multi-page row (marked when `clone`) per entry to
// `content` and a closing line: "Success: Data Read for  {region}" when every
// entry was read, "Failure: Could not read from: {region}" when none was.
EntriesRead sys_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                        const QString& item_id, const QString& sys_id, const QString& start_sub_id,
                        const QString& length, const QString& entry_count, QIODevice& content,
                        int width, bool clone);

// Writes `value` (`length` bytes) to one entry. Failures are logged; a
// success writes no line of its own, and is not yet confirmed (settle).
WriteSent update_entry(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& sys_id, const QString& sub_id,
                       const QString& length, const QString& value);

// update_entry, true when the device confirmed.
bool sys_nv_update(OutputLog& log, SerialLink& port, const QString& region, const QString& item_id,
                   const QString& sys_id, const QString& sub_id, const QString& length,
                   const QString& value);

// "Failure: Could not read {region} entry 0x{SUB} ({problem})".
QString entry_read_failure(const QString& region, unsigned sub, const QString& problem);
