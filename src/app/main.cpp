#include <QApplication>
#include <cstdio>

#include "app/Application.h"
#include "app/cleanup.h"
#include "device/port_discovery.h"
#include "files/global_vars.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    init_global_vars();
    cleanup_extraction_folders();
    try {
        Application app;
        return app.start_application();
    } catch (const UnsupportedPlatform& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
