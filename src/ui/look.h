#pragma once

#include <QFont>
#include <QString>

#include "app/platform.h"

class QFrame;
class QWidget;

// Fonts of the window, by role.
QFont title_font(Platform p);   // panel titles and port labels
QFont choice_font(Platform p);  // radio buttons
QFont button_font(Platform p);  // Start Process and the switch
QFont entry_label_font(Platform p);
QFont small_font();  // lists on macOS, the marker on macOS

// A panel of the main window: white, a 1-pixel black outline and a flat
// 5-pixel border.
QFrame* make_panel(QWidget* parent, const QString& name, const QString& accessible_name,
                   int border = 5);

// A widget's size in characters and lines of its font.
int chars_wide(const QWidget* w, int chars);
int lines_tall(const QWidget* w, int lines);
