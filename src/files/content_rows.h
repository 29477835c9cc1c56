#pragma once

#include <QString>

// The row and header layouts of the content file. Every function returns one
// whole line ending in "\n" (written out with the platform's line end).
// Ids are numbers and are written zero-filled in upper-case hex; `length` is
// the two lower-case hex digits of a reply's length byte and `data` the value
// text, most significant byte first, both as given.

QString osal_row(const QString& name, int width, int item_id, const QString& length,
                 const QString& data, bool marked);

QString multi_page_row(const QString& name, int width, int item_id, int sys_id, int sub_id,
                       const QString& length, const QString& data, bool marked);

QString read_flow_header(int width);
QString clone_flow_header(int width);
QString repaired_content_header();
