#pragma once

#include <QString>
#include <QStringList>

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

// The files a data folder holds: the region configuration, content and
// description files and the window icon.
QStringList data_file_names();

// The folder the tool works in, chosen at start-up. A working folder that
// holds a region configuration file is used as it is. Otherwise the tool
// works in `user_folder` (the per-user data folder): it is created where
// missing, and each data file it lacks is copied into it from the first of
// `default_folders` that has the file, made writable by its owner. A file
// already in `user_folder` is never replaced. When `user_folder` cannot be
// created, the working folder is used after all. Returns an absolute path.
QString choose_data_folder(const QString& working_folder, const QString& user_folder,
                           const QStringList& default_folders);

// Where the default data files of a program in `program_folder` are:
// share/tessarel beside its bin folder once installed, and, for a program
// that runs from `build_folder` (where it was built), also `source_resources`
// (the source tree's resources/).
QStringList default_data_folders(const QString& program_folder, const QString& build_folder,
                                 const QString& source_resources);
