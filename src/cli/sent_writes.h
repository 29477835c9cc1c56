#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Which values a write got as far as sending. A stopped write prints no
// success line for what it wrote (those wait until the values have been read
// back), so the command line tells what was sent from the requests its link
// passed on: an OSAL write names its item, a multi-page update its entry.

// The value that one request frame writes: "ITEM" for an OSAL write,
// "SYS/ITEM/SUB" for a multi-page update (upper-case hex, 2 and 4 digits);
// "" for any other frame.
QString written_value_key(const QByteArray& frame);

// The keys of the values that the rows of a content file write, by region
// (clone marks removed), for the rows that `marked_only` leaves: all rows, or
// only the marked ones (a clone writes those).
QMap<QString, QSet<QString>> content_value_keys(const QString& content_file, bool marked_only);

// The regions of `regions` (in their order) by how much of them was sent.
struct SentRegions {
    QStringList sent;    // every value's write request went out
    QStringList partly;  // some of them
    QStringList unsent;  // none
};
SentRegions sent_regions(const QStringList& regions, const QMap<QString, QSet<QString>>& keys,
                         const QSet<QString>& sent_keys);
