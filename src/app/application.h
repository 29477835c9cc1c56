#pragma once

#include <memory>

#include "files/workspace.h"
#include "ui/services.h"

class MainWindow;

// Builds the main window with all its panels, connects its controls to the
// operations they run, and runs it. Owns the workspace for the whole run.
class Application {
public:
    explicit Application(Workspace workspace, Services services = system_services());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Builds the five panels and the menu bar, in their order.
    void create_widgets();
    // Shows the window and runs the event loop until it is closed.
    int start_application();

    MainWindow& window() const { return *root_; }
    Workspace& workspace() { return workspace_; }

private:
    // Connects each control to the operation it runs.
    void connect_handlers();

    Workspace workspace_;
    std::unique_ptr<MainWindow> root_;
};
