#include "operations/Start_Callback.h"

#include "app/main_window.h"

void start_option(MainWindow& window) {
    // The reading and writing flows are not in the tool yet; until they are,
    // Start Process does nothing.
    (void)window;
}
