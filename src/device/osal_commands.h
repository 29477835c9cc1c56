#pragma once

#include <QList>
#include <QString>

#include "device/nv_values.h"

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
//
// Values longer than one frame carries are read and written in pieces at
// offsets. A value is reported read or written only once the device is known
// to have answered each of its requests once (device/exchange.h, settle).

// Length query: the item's whole length as lower-case hex digits, at least
// two ("74", "142"), or "0" when there was no usable reply (or the id is not
// usable).
QString sys_osal_nv_length(SerialLink& port, const QString& item_id);

// A value read from the device, before it is confirmed.
struct ValueRead {
    bool read = false;        // the whole value came; otherwise a failure line was logged
    QString length;           // its length in bytes, lower-case hex digits, at least two
    QString value;            // most significant byte first
    QList<quint64> requests;  // the requests whose replies it was made of
    bool absent = false;      // the device holds no such item (status 02)
};

// Reads the whole item: at offset 0, and when the reply may have been cut
// by what one reply carries, its length and the rest at offsets. Failures are
// logged, naming the region; a success is not.
ValueRead read_osal_value(OutputLog& log, SerialLink& port, const QString& region,
                          const QString& item_id);

// Reads the item and, once the value is confirmed whole and answered once,
// appends an OSAL row (marked when `clone`) to `content` and "Success: Data
// Read for {region}" to the log. Every other outcome is one "Failure: " or
// "Incorrect FCS" line. True when the row was written.
bool sys_osal_nv_read(OutputLog& log, SerialLink& port, const QString& region,
                      const QString& item_id, QIODevice& content, int width, bool clone);

// Writes `value` (`length` bytes) to the item, in pieces at offsets when it is
// longer than one write carries. Failures are logged; a success is not.
WriteSent write_osal_value(OutputLog& log, SerialLink& port, const QString& region,
                           const QString& item_id, const QString& length, const QString& value);

// write_osal_value, then, once the device is known to have answered each
// request once, "Success: Wrote {region} to Memory". True when confirmed.
bool sys_osal_nv_write(OutputLog& log, SerialLink& port, const QString& region,
                       const QString& item_id, const QString& length, const QString& value);

// Initialises the item with its full length, known for items 0x0021 and
// 0x0042 only. True when the device accepted; logs nothing. For any other
// item nothing is sent and the result is false.
bool sys_osal_nv_item_init(OutputLog& log, SerialLink& port, const QString& region,
                           const QString& item_id);
