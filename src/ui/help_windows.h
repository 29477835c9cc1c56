#pragma once

#include <QString>
#include <QUrl>

class MainWindow;

// The Help menu's windows and links. Each window opens beside the main window
// as a window of its own; windows opened before stay open.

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

// Opens `url` in the browser; a browser that cannot be asked gets one line in
// the output log.
void url_callback(MainWindow& window, const QUrl& url);

// The About text: one paragraph of four sentences.
QString about_text();
