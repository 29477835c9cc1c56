/*
 * Prints the log, the program's messages and the progress for tessarel-cli, keeping the progress
 * bar on the last line of standard error. The bar is erased before any other line goes to that
 * terminal and drawn again after it. percent_ and bar_drawn_ hold the bar's state across calls,
 * and end_progress closes its line. PrintingLog sends each appended line through log_line.
 */
#include "cli/console.h"

#include <algorithm>
#include <cmath>

#include "cli/terminal.h"

namespace {

constexpr int kBarWidth = 30;

// Each line is flushed at once, so lines on standard output and standard error come out in the
// order they were written.
void put_line(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

}  // namespace

Console::Console(bool quiet, bool log_to_stderr)
    : log_(log_to_stderr ? stderr : stdout),
      quiet_(quiet),
      bar_on_terminal_(writes_to_terminal(stderr)),
      log_on_terminal_(writes_to_terminal(log_to_stderr ? stderr : stdout)) {}

Console::~Console() {
    end_progress();
}

void Console::log_line(const QString& line) {
    if (quiet_) {
        return;
    }
    // A line printed over the bar would be mixed with it.
    const bool redraw = bar_drawn_ && log_on_terminal_;
    if (redraw) {
        erase_bar();
    }
    put_line(log_, line);
    if (redraw) {
        draw_bar();
    }
}

void Console::error(const QString& message) {
    print_on_stderr(QStringLiteral("tessarel-cli: ") + message);
}

void Console::print_on_stderr(const QString& line) {
    const bool redraw = bar_drawn_;
    if (redraw) {
        erase_bar();
    }
    put_line(stderr, line);
    if (redraw) {
        draw_bar();
    }
}

void Console::note(const QString& message) {
    if (!quiet_) {
        print_on_stderr(message);
    }
}

void Console::progress(double value) {
    if (quiet_ || std::isnan(value)) {
        return;
    }
    // Steps that add up to a whole end a hair below it.
    const int percent = static_cast<int>(std::floor(std::clamp(value, 0.0, 100.0) + 1e-6));
    // Repeated values within one whole percent print nothing: 45.2 then 45.9 both give 45, so only
    // the first draws.
    if (percent == percent_) {
        return;
    }
    percent_ = percent;
    if (bar_on_terminal_) {
        draw_bar();
    } else {
        put_line(stderr, QStringLiteral("%1%").arg(percent));
    }
}

void Console::end_progress() {
    if (bar_drawn_) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        bar_drawn_ = false;
    }
    // Reset to none, so the next progress call draws even if it shows the same percent as before.
    percent_ = -1;
}

void Console::erase_bar() {
    // The bar is "[", 30 cells, "] " and a three-digit percent with "%", which is 37 characters;
    // the 38 blanks cover all of it.
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(stderr);
}

void Console::draw_bar() {
    // Integer division rounds down: 45 percent gives 45 * 30 / 100 = 13 '#' cells and 17 '.'
    // cells.
    const int filled = percent_ * kBarWidth / 100;
    const QByteArray cells = QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", cells.constData(), percent_);
    std::fflush(stderr);
    bar_drawn_ = true;
}

void PrintingLog::append_line(const QString& line) {
    lines_.append(line);
    console_.log_line(line);
    if (on_line) {
        on_line(line);
    }
}
