#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/mode.h"
#include "operations/frame_counter.h"

// A value typed for one region: the region's name as its label shows it and
// the text of its entry, as typed.
struct TypedValue {
    QString label;
    QString text;
};

// Everything one press of Start Process runs on, taken from the window (or
// from any other front end) before the run starts.
struct RunRequest {
    Mode mode = Mode::None;

    // The active item of each port list ("" for an empty list) and whether
    // the list has a selection at all.
    QString read_port;
    bool read_port_selected = false;
    QString write_port;
    bool write_port_selected = false;

    // The selected items of the region list, in list order, and every item
    // of the list ("All Regions" first).
    QStringList selected_regions;
    QStringList listed_regions;

    // The value entries in panel order, empty ones included.
    std::vector<TypedValue> values;

    bool write_from_file = false;
    // Every value written is read back and compared.
    bool verify_after_writing = true;
    // Network frame counters are raised by this much as they are written
    // (operations/frame_counter.h); 0 leaves them as read.
    unsigned frame_counter_margin = kDefaultFrameCounterMargin;
    QString id_file;       // region configuration file
    QString content_file;  // content file
};
