#pragma once

class MainWindow;

// Builds the menu bar with the File, View, Tools and Help menus. When the
// description file is missing, "NVM Regions" is left out and the log says so.
void menu_settings(MainWindow& window);
