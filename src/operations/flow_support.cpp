/*
 * Helpers the flows share: a hex check, log timestamps and the progress bar that one stage fills
 * in equal steps.
 */
#include "operations/flow_support.h"

#include "core/output_log.h"
#include "core/progress.h"
#include "device/nv_values.h"

// The inverse of is_hex_digits, so true signals a bad character.
bool check_hex(const QString& text) {
    return !is_hex_digits(text);
}

QString timestamp_text(const QDateTime& when) {
    QString text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The clock gives milliseconds; the fraction is shown in microseconds.
    const int ms = when.time().msec();
    if (ms != 0) {
        text += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
    }
    return text;
}

void log_timestamp(OutputLog& log, const Clock& clock) {
    update_output(log, timestamp_text(clock()));
}

void log_frozen_notice(OutputLog& log, const Clock& clock) {
    update_output(log, QStringLiteral("While in operation this window will be frozen until "
                                      "completion."));
    log_timestamp(log, clock);
}

ProgressSteps::ProgressSteps(Progress& progress, BarSpan span, int units)
    : progress_(progress), span_(span), units_(units) {
    // With no units the bar jumps to the span's end here, and advance never moves it.
    if (units_ <= 0) {
        progress_.bar_update(span_.end);
    }
}

void ProgressSteps::advance() {
    if (units_ <= 0 || done_ >= units_) {
        return;
    }
    ++done_;
    // The last unit shows exactly the end, avoiding rounding short; span 20–80 with 3 units shows
    // 40, 60, 80.
    progress_.bar_update(
        done_ == units_ ? span_.end : span_.start + (span_.end - span_.start) * done_ / units_);
}
