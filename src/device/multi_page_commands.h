#pragma once

#include <QString>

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

// Length query for one entry, always with system id 0x01: the two lower-case
// hex digits of the low byte of its length, or "0" when there was no usable
// reply (or an id is not usable). The region name is not used.
QString sys_nv_length(SerialLink& port, const QString& region, const QString& item_id,
                      const QString& sub_id);

// What a multi-page read got: the rows it wrote, and the entries that got no
// reply or a reply that failed its check. Entries the device answered with a
// status other than "00" are entries it does not hold and count in neither.
struct EntriesRead {
    int rows = 0;
    int unread = 0;

    // Something was read and nothing was lost on the way.
    bool complete() const { return rows > 0 && unread == 0; }
};

// Reads every sub id from `start_sub_id` up to `entry_count` - 1 with the
// same `length`, appending one multi-page row (marked when `clone`) to
// `content` per good entry, then a closing line. Sub ids stop at 0xFFFF.
EntriesRead sys_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                        const QString& item_id, const QString& sys_id, const QString& start_sub_id,
                        const QString& length, const QString& entry_count, QIODevice& content,
                        int width, bool clone);

// Writes `value` (`length` bytes) to one entry. True when the device
// confirmed; a success writes no line of its own.
bool sys_nv_update(OutputLog& log, SerialLink& port, const QString& region, const QString& item_id,
                   const QString& sys_id, const QString& sub_id, const QString& length,
                   const QString& value);
