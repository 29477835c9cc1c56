#include <QApplication>
#include <cstdio>

#include "app/application.h"
#include "app/cleanup.h"
#include "device/port_discovery.h"
#include "files/workspace.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    Workspace workspace = default_workspace();
    cleanup_extraction_folders();
    try {
        Application app(std::move(workspace));
        return app.start_application();
    } catch (const UnsupportedPlatform& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
