#pragma once

#include <QFont>
#include <QString>

#include "core/platform.h"

class QFrame;
class QGridLayout;
class QScrollBar;
class QWidget;

// Fonts of the window, by role.
QFont title_font(Platform p);   // panel titles and port labels
QFont choice_font(Platform p);  // radio buttons
QFont button_font(Platform p);  // Start Process and the switch
QFont entry_label_font(Platform p);
QFont small_font();  // lists on macOS, the marker on macOS

// Dresses `panel` as a panel of the main window: white, a 1-pixel black
// outline and a flat 5-pixel border, its widgets in the returned grid.
QGridLayout* dress_panel(QFrame* panel, const QString& name, const QString& accessible_name,
                         int border = 5);

// A widget's size in characters and lines of its font.
int chars_wide(const QWidget* w, int chars);
int lines_tall(const QWidget* w, int lines);

// Dresses a vertical scroll bar of the window's views: a grey handle on a
// light track, so that where the handle stands reads at a glance on the white
// panels (the platform's light handle on its darker track reads the other way
// round). The bar keeps its width and its arrow buttons.
void dress_scroll_bar(QScrollBar* bar);
