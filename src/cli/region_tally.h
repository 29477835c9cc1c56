#pragma once

#include <QString>
#include <QStringList>

// What a run did to each region, taken from its log lines as they are
// appended. A run returns how many regions failed but not which; every
// region that is read or written whole gets its success line, and every
// region that reads back otherwise after writing gets its failure line, so
// the regions not copied are the ones planned without those lines.
class RegionTally {
public:
    void note(const QString& line);

    // Regions with their line, clone marks removed, in the order of the
    // lines, once each.
    const QStringList& read_whole() const { return read_; }
    const QStringList& written() const { return written_; }
    const QStringList& differing() const { return differing_; }
    // Whether a device tool's success line came.
    bool saw(const QString& line) const { return seen_.contains(line); }

private:
    QStringList read_;
    QStringList written_;
    QStringList differing_;
    QStringList seen_;
};

// The regions of `planned` that are missing from `done` or listed in
// `failed`, in the order of `planned`.
QStringList regions_not_done(const QStringList& planned, const QStringList& done,
                             const QStringList& failed = QStringList());
