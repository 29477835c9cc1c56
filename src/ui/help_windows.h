#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QUrl>

class MainWindow;

// The Help menu's windows and links. Each window opens beside the main window
// as a window of its own, inside the screen's available area with its frame,
// and Escape closes it; windows opened before stay open.

// About: what the tool is, in one wrapped paragraph.
void about(MainWindow& window);
// Resources: where to read about the tool, its frames and Zigbee.
void resources(MainWindow& window);
// Software: the toolkit and serial-port library this build runs on.
void software(MainWindow& window);
// How to Use: opens the user guide in the browser.
void how_to_use(MainWindow& window);
// NVM Index: the table of the description file at `desc_file`, read anew. A
// file that cannot be read gets one line in the output log and no window.
void nv_index(MainWindow& window, const QString& desc_file);

// Opens `url` in the browser; a local page that is not on disk, or a browser
// that cannot be asked, gets one line in the output log.
void url_callback(MainWindow& window, const QUrl& url);

// Where a help window of `width` x `height` goes on a screen whose available
// area is `area`, when the window system puts `frame` around it: `left` and
// `up` pixels left of and above the area's middle, made smaller and moved
// as little as it takes for the window and its frame to lie inside the area.
QRect help_window_place(const QRect& area, const QMargins& frame, int width, int height, int left,
                        int up);

// The About text: one paragraph of four sentences.
QString about_text();
