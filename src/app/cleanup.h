#pragma once

#include <QString>

// The extraction folder of this run when the tool runs from a self-extracting
// bundle, or "" (the tool is not shipped as one).
QString running_extraction_folder();

// Removes the extraction folders of earlier runs: every folder beside
// `running_folder` whose name holds `marker`, with everything in it, except
// `running_folder` itself. Files beside them, folders without the marker and
// anything outside the parent folder are never touched; a link is removed as
// a link. Nothing happens when `running_folder` is "".
void cleanup_extraction_folders(const QString& running_folder, const QString& marker);

// Start-up step: cleans up after earlier runs of this bundle, if any.
void cleanup_extraction_folders();
