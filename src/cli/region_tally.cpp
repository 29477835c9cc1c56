/*
 * Reads a run's log lines one at a time and sorts the regions they name into those read whole,
 * those written, and those that differ after writing. It also records the form and reset success
 * lines. regions_not_done checks a planned list against one of these lists to find what was left
 * undone.
 */
#include "cli/region_tally.h"

#include <QRegularExpression>

#include "device/network_commands.h"

namespace {

// Empty names are skipped, and the order of first appearance is kept.
void add_once(QStringList& list, const QString& name) {
    if (!name.isEmpty() && !list.contains(name)) {
        list.append(name);
    }
}

}  // namespace

void RegionTally::note(const QString& line) {
    // An OSAL item's line has one blank before the name, a table's two.
    static const QRegularExpression read(QStringLiteral("^Success: Data Read for {1,2}(\\S.*)$"));
    static const QRegularExpression wrote(QStringLiteral("^Success: Wrote (.+) to Memory$"));
    static const QRegularExpression differs(
        QStringLiteral("^Failure: (.+) reads back differently after writing"));
    QRegularExpressionMatch m = read.match(line);
    if (m.hasMatch()) {
        add_once(read_, m.captured(1));
        return;
    }
    m = wrote.match(line);
    if (m.hasMatch()) {
        add_once(written_, m.captured(1));
        return;
    }
    m = differs.match(line);
    if (m.hasMatch()) {
        add_once(differing_, m.captured(1));
        return;
    }
    // Device tool lines must match the whole line exactly.
    if (line == kFormedNetwork || line == kResetDevice) {
        add_once(seen_, line);
    }
}

QStringList regions_not_done(const QStringList& planned, const QStringList& done,
                             const QStringList& failed) {
    QStringList missing;
    for (const QString& region : planned) {
        // A region listed twice in planned is reported only once.
        if ((!done.contains(region) || failed.contains(region)) && !missing.contains(region)) {
            missing.append(region);
        }
    }
    return missing;
}
