#pragma once

#include <QString>

class OutputLog;
class QIODevice;
class SerialLink;

// Commands on OSAL items: regions addressed by a 16-bit item id alone.
//
// Ids and lengths arrive as text, "0x" and hex digits; values as hex digit
// text, most significant byte first. A text that cannot be turned into the
// exact bytes of a request sends nothing: the commands that log say why in
// one "Failure: " line naming the region, the others give their "no result".
// Port errors (PortError, NoReplyError among them: see device/exchange.h)
// pass to the caller.

// Length query: the two lower-case hex digits of the low byte of the item's
// length, or "0" when there was no usable reply (or the id is not usable).
QString sys_osal_nv_length(SerialLink& port, const QString& item_id);

// Reads the item and, when the reply is good, appends an OSAL row (marked
// when `clone`) to `content` and "Success: Data Read for {region}" to the log.
// Every other outcome is one "Failure: " or "Incorrect FCS" line. True when
// the row was written.
bool sys_osal_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                      const QString& item_id, QIODevice& content, int width, bool clone);

// Writes `value` (`length` bytes) to the item. True when the device confirmed.
bool sys_osal_nv_write(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& length, const QString& value);

// Initialises the item with its full length, known for items 0x0021 and
// 0x0042 only. True when the device accepted; logs nothing. For any other
// item nothing is sent and the result is false.
bool sys_osal_nv_item_init(OutputLog& log, SerialLink& port, const QString& region,
                           const QString& item_id);
