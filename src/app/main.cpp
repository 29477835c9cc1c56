#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/application.h"
#include "app/cleanup.h"
#include "app/command_line.h"
#include "app/startup_report.h"
#include "device/port_discovery.h"
#include "files/workspace.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    const qint64 entered = StartupReport::boot_clock_ns();
#ifdef Q_OS_WIN
    // A Windows window program has no console of its own: what it prints
    // (--help, --version, a wrong option) goes to the console it was started
    // from, when there is one.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    QCoreApplication::setApplicationName(QStringLiteral("tessarel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAREL_VERSION));
    if (const std::optional<int> done = answer_help_or_version(argc, argv)) {
        return *done;
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Without a display Qt would end the program with a long message of its own.
    if (!display_available(arguments, QProcessEnvironment::systemEnvironment())) {
        return refuse_without_display(arguments);
    }
    QApplication qt(argc, argv);
    if (const std::optional<int> wrong = reject_unknown_options(QCoreApplication::arguments())) {
        return *wrong;
    }
    // A menu launch starts in the home folder: then the per-user data folder.
    QDir::setCurrent(choose_data_folder(
        QDir::currentPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        default_data_folders(QCoreApplication::applicationDirPath(),
                             QStringLiteral(TESSAREL_BUILD_DIR),
                             QStringLiteral(TESSAREL_SOURCE_RESOURCES))));
    Workspace workspace = default_workspace();
    cleanup_extraction_folders();
    try {
        Application app(std::move(workspace));
        StartupReport startup_report(app.window(), entered);
        return app.start_application();
    } catch (const UnsupportedPlatform& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
