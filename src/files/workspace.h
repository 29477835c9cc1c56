#pragma once

#include <QString>

#include "files/multi_page_keywords.h"

// The data files the tool works with and the multi-page keyword list. The
// application owns one for the whole run and hands it to whoever needs it.
struct Workspace {
    QString id_file;            // region configuration file
    QString content_file;       // content file
    QString descriptions_file;  // description file
    MultiPageKeywords multi_page_keywords;
};

// Resolves a bare file name: beside the unpacked resources when the tool runs
// from a self-extracting bundle (it never does today), otherwise against the
// current working directory. Returns an absolute path.
QString resource_path(const QString& name);

// The workspace at start-up: the three data files by resource location, no
// keywords yet.
Workspace default_workspace();
