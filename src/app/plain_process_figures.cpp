// The macOS and Windows part of process_figures.h: the steady clock only.
// The process's start and its resident memory are not known here; the report
// gives -1 for them and for the times counted from the start.
#include <chrono>

#include "app/process_figures.h"

qint64 process_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 process_start_ns() {
    return -1;
}

qint64 resident_kb() {
    return -1;
}
