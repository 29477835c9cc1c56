#pragma once

#include <QString>

// The output log as the device commands, file checks and operations see it:
// an ordered list of text lines that can be appended to, cleared and read.
// The main window implements it; tests use an in-memory log.
class OutputLog {
public:
    virtual ~OutputLog() = default;

    // Adds the line at the end and scrolls so that it is the lowest visible line.
    virtual void append_line(const QString& line) = 0;
    // Adds the line at the end without scrolling.
    virtual void append_line_no_scroll(const QString& line) { append_line(line); }
    // Removes every line.
    virtual void clear_log() = 0;
    virtual int line_count() const = 0;
    virtual QString line(int i) const = 0;
};

// Appending a line as the device commands (write_func) and the flows
// (update_output) name it: the one and only way either adds to the log.
inline void write_func(OutputLog& log, const QString& message) {
    log.append_line(message);
}
inline void update_output(OutputLog& log, const QString& message) {
    log.append_line(message);
}
