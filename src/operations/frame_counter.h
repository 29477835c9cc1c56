#pragma once

#include <QList>
#include <QStringList>

class OutputLog;

// The margin by which network frame counters are raised when they are
// written, unless the user chose another; 0 leaves them as read.
constexpr unsigned kDefaultFrameCounterMargin = 10000;

// The network's frame counter must never go backwards: a coordinator that
// went on running after it was read has sent frames with higher counters,
// and devices drop frames whose counter they have seen already.
//
// Among `rows` (content rows split into fields, as the writing flows take
// them) every entry of the nwk_security_material region whose Data begins
// with the network's extended PAN ID as these rows hold it (the Data of item
// 0x002D, the first 16 hex digits as the file shows them) has its frame
// counter, the last 8 hex digits of its Data, raised by `margin`, and its
// row changed in place; one line per entry raised: "Raised the frame counter
// of {region} entry 0x{SUB} from {a} to {b}". A counter that would pass
// 0xFFFFFFFF stops there, and its line says so. An entry whose Data does not
// begin with that extended PAN ID is left as it stands. With table rows of
// the region but no extended PAN ID among the rows, one line says that
// nothing was raised.
void raise_frame_counters(OutputLog& log, QList<QStringList>& rows, unsigned margin);
