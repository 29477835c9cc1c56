#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "core/output_log.h"

class MultiPageKeywords;
class Progress;
class SerialLink;

// The local clock, read for the timestamps in the log.
using Clock = std::function<QDateTime()>;

// What every reading and writing flow works with: where it reports, the open
// port of its phase, the multi-page keyword list and the clock.
struct FlowContext {
    OutputLog& log;
    Progress& progress;
    SerialLink& port;
    MultiPageKeywords& keywords;
    Clock clock;
    // The writing flows hold back their success lines (WriteResult::
    // held_success), to be logged once the values read back as written.
    bool hold_write_success = false;
};

// True as soon as one character is not a hex digit; false for the empty text.
bool check_hex(const QString& text);

// The local date and time as "YYYY-MM-DD HH:MM:SS.ffffff"; the point and the
// fraction are left out when the fraction is zero.
QString timestamp_text(const QDateTime& when);

// Appends the timestamp of now as a line of its own.
void log_timestamp(OutputLog& log, const Clock& clock);

// Appends the line that announces a frozen window, then the timestamp.
void log_frozen_notice(OutputLog& log, const Clock& clock);

// The part of the progress bar, in percent, that one stage of a run fills:
// reading, writing or reading back.
struct BarSpan {
    double start = 0;
    double end = 100;
};

// The progress bar of one stage: `units` equal steps (rows, regions or
// values) from the span's start to its end, so the last unit of work shows
// the end and no unit shows more. A stage without any unit of work is done
// at once: it shows its end when it begins.
class ProgressSteps {
public:
    ProgressSteps(Progress& progress, BarSpan span, int units);

    // One unit done: shows the new value.
    void advance();

private:
    Progress& progress_;
    BarSpan span_;
    int units_;
    int done_ = 0;
};
