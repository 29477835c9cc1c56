#pragma once

#include "app/services.h"

class MainWindow;

// Builds the main window with all its panels and runs it.
class Application {
public:
    explicit Application(Services services = system_services());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Builds the five panels and the menu bar, in their order.
    void create_widgets();
    // Shows the window and runs the event loop until it is closed.
    int start_application();

    MainWindow* root = nullptr;
};
