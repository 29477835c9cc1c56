#pragma once

#include <QtGlobal>

// The figures of this process that the start-up report gives
// (startup_report.h). One part per platform: linux_process_figures.cpp on
// Linux, from the kernel's clock and /proc; plain_process_figures.cpp on
// macOS and Windows, which keep no such start time for us.

// Nanoseconds on the clock that process_start_ns() counts on: CLOCK_BOOTTIME
// on Linux, the steady clock elsewhere.
qint64 process_clock_ns();

// This process's start on that clock; -1 when it is not known.
qint64 process_start_ns();

// The resident memory (VmRSS) in kB; -1 when it is not known.
qint64 resident_kb();
