#include "ui/start_process.h"

#include "files/workspace.h"
#include "ui/main_window.h"

void start_option(MainWindow& window, Workspace& workspace) {
    // The reading and writing flows are not in the tool yet; until they are,
    // Start Process does nothing.
    (void)window;
    (void)workspace;
}
