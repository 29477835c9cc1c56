#pragma once

#include <QStringList>

#include "core/output_log.h"
#include "qt_print.h"

// An output log that keeps its lines in memory, for tests without a window.
class MemoryLog : public OutputLog {
public:
    void append_line(const QString& line) override { lines.append(line); }
    void clear_log() override { lines.clear(); }
    int line_count() const override { return static_cast<int>(lines.size()); }
    QString line(int i) const override { return lines.value(i); }

    QStringList lines;
};
