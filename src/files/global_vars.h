#pragma once

#include <QString>
#include <QStringList>

// The values shared by the whole tool: the three data file paths and the
// multi-page keyword list. One instance lives for the whole run.
struct GlobalVars {
    QString id_file;            // region configuration file
    QString content_file;       // content file
    QString descriptions_file;  // description file
    QStringList nv_multi_page_key_words;
};

GlobalVars& global_vars();

// Resolves a bare file name: beside the unpacked resources when the tool runs
// from a self-extracting bundle (it never does today), otherwise against the
// current working directory. Returns an absolute path.
QString resource_path(const QString& name);

// Start-up step 1: the three paths by resource location, the keyword list empty.
void init_global_vars();

// True when `name` contains an entry of the multi-page keyword list.
bool is_multi_page_name(const QString& name);
