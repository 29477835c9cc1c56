#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

#include "core/output_log.h"
#include "core/progress.h"

// Where tessarel-cli writes: the log lines on standard output (or standard
// error while standard output carries the JSON summary), its own messages
// and the progress on standard error. No colours.
class Console {
public:
    Console(bool quiet, bool log_to_stderr);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // One line of the log, printed at once.
    void log_line(const QString& line);
    // A message of the program itself, "tessarel-cli: " in front; printed
    // even when quiet.
    void error(const QString& message);
    // A remark on standard error, left out when quiet.
    void note(const QString& message);
    // The progress, 0 to 100: on a terminal a bar redrawn in place, otherwise
    // one line per whole percent reached.
    void progress(double value);
    // Ends the bar's line; the next progress starts a new one.
    void end_progress();

private:
    // A line on standard error, printed clear of the bar.
    void print_on_stderr(const QString& line);
    void erase_bar();
    void draw_bar();

    std::FILE* log_;
    bool quiet_;
    bool bar_on_terminal_;
    bool log_on_terminal_;
    int percent_ = -1;  // the whole percent shown last, -1 for none
    bool bar_drawn_ = false;
};

// The output log of one operation, printed line by line as it grows.
// Clearing it prints nothing: the lines printed stay on the terminal.
class PrintingLog : public OutputLog {
public:
    explicit PrintingLog(Console& console) : console_(console) {}

    void append_line(const QString& line) override;
    void clear_log() override { lines_.clear(); }
    int line_count() const override { return static_cast<int>(lines_.size()); }
    QString line(int i) const override { return lines_.value(i); }

    // Called with every line, after it was printed.
    std::function<void(const QString&)> on_line;

private:
    Console& console_;
    QStringList lines_;
};

class ConsoleProgress : public Progress {
public:
    explicit ConsoleProgress(Console& console) : console_(console) {}
    void bar_update(double value) override { console_.progress(value); }

private:
    Console& console_;
};
