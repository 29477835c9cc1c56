#pragma once

#include <QList>
#include <QStringList>

#include "operations/flow_support.h"
#include "operations/writing_flows.h"

// What reading back found.
struct Verification {
    QStringList differing;  // regions that did not read back as written, in order
    int verified = 0;       // regions that did
};

// Reads back every value in `written` whose region is not among `skipped`
// (regions already counted as not written) and compares it with what was
// sent, table entries one by one. Each region that reads back otherwise gets
// one line, "Failure: {region} reads back differently after writing", which
// names its entries; a value that cannot be read back is named by the read's
// own failure line and counts the same. The bar fills `span`, one step per
// value read back. Port errors pass to the caller.
Verification verify_after_writing(FlowContext& flow, BarSpan span,
                                  const QList<WrittenValue>& written, const QStringList& skipped);

// "Verified: {n} region(s) read back as written."
QString verified_line(int regions);
