/*
 * Builds the application's main window: title, white background, an on-screen position, an
 * optional icon and its panels. It also gives the window a fixed size that depends on the
 * platform. The Application object owns the window, deleting it in its destructor, and
 * start_application shows it and runs Qt's event loop.
 */
#include "app/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>

#include "app/main_window.h"
#include "files/global_vars.h"
#include "ui/Input_Info.h"
#include "ui/Menu_Info.h"
#include "ui/Output_Info.h"
#include "ui/Read_Info.h"
#include "ui/Write_Info.h"

namespace {

constexpr int kWidth = 875;
constexpr int kHeight = 540;
constexpr int kMacWidth = 872;
constexpr int kMacHeight = 520;

}  // namespace

Application::Application(Services services) {
    root = new MainWindow(std::move(services));
    // Closing the window must not delete it, because the destructor deletes root and a second
    // delete would follow.
    root->setAttribute(Qt::WA_DeleteOnClose, false);
    root->setWindowTitle(QStringLiteral("Tessarel "));
    root->setAccessibleName(QStringLiteral("Tessarel"));
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, Qt::white);
    root->setPalette(pal);

    const bool mac = root->services.platform == Platform::MacOS;
    const int width = mac ? kMacWidth : kWidth;
    const int height = mac ? kMacHeight : kHeight;

    // Placed from the size the window asks for before any panel exists.
    const QSize requested = root->sizeHint();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred, then shifted 300 left and 200 up. With a 1920x1080 area and an
        // 800x600 hint, x is 960-400-300 = 260 and y is 540-300-200 = 40.
        const int x = area.width() / 2 - requested.width() / 2 - 300;
        const int y = area.height() / 2 - requested.height() / 2 - 200;
        // Never place the window outside the screen's usable area.
        root->move(area.x() + std::max(0, x), area.y() + std::max(0, y));
    }

    const QString icon = resource_path(QStringLiteral("corveth_logo.png"));
    if (QFileInfo::exists(icon)) {
        root->setWindowIcon(QIcon(icon));
    }

    // The panels are built before the sizes are fixed, so the menu bar height read below is
    // measured after menu_settings has run.
    create_widgets();

    // The panels fill a fixed area of the window's size; the menu bar stands
    // above it.
    root->central->setFixedSize(width, height);
    root->setFixedSize(width, height + root->menuBar()->sizeHint().height());
}

Application::~Application() {
    delete root;
}

void Application::create_widgets() {
    output_settings(*root);
    input_settings(*root, true);
    read_settings(*root);
    write_settings(*root);
    menu_settings(*root);
}

int Application::start_application() {
    root->show();
    // Blocks until the event loop ends and returns its exit code.
    return QApplication::exec();
}
