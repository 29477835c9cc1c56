#pragma once

#include <QString>
#include <QStringList>

#include "operations/flow_support.h"

// The two flows that fill the content file from a source coordinator over the
// open read port. The new content replaces the file only when the flow
// succeeds; a flow that fails, or a port error that ends it (PortError passes
// through), leaves the earlier file as it was.

struct ReadResult {
    // The flow failed as a whole (its lines are in the log); the content
    // file was left as it was.
    bool error = false;
    // The regions it set out to read, clone marks removed, once each.
    QStringList regions;
    // The regions that were not read, or not whole: a failed read, a
    // multi-page region without a length, an entry lost. Once each.
    QStringList failed_regions;
};

// The regions a plain read reads: every listed region after "All Regions"
// when that is selected, otherwise the selected ones; in list order, once
// each.
QStringList regions_to_read(const QStringList& selected, const QStringList& listed);

// Reads the regions selected in the region list (application 1). The bar
// fills `span`, one step per region line read.
ReadResult read_from_selections(FlowContext& flow, BarSpan span, const QString& id_file,
                                const QString& content_file, const QStringList& selected_regions,
                                const QStringList& listed_regions);

// Reads every region that carries the clone mark in the region
// configuration file (first half of a clone). The bar fills `span`, one step
// per region line read.
ReadResult clone_content_read(FlowContext& flow, BarSpan span, const QString& id_file,
                              const QString& content_file);
