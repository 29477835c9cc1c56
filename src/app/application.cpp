/*
 * Builds the main window, places it on the screen, fills it with its panels and menu bar, and ties
 * each button and menu entry to the operation it runs. The constructor keeps a strict order: the
 * window first, then the widgets, then the connections, which look up the menu's actions, then the
 * fixed size, which needs the built menu bar's height. The Application owns both the window and
 * the workspace, and every handler reaches them by reference.
 */
#include "app/application.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>

#include "ui/device_tool_actions.h"
#include "ui/help_windows.h"
#include "ui/main_window.h"
#include "ui/menu_bar.h"
#include "ui/mode_setup.h"
#include "ui/panel_setup.h"
#include "ui/safety_actions.h"
#include "ui/settings_actions.h"
#include "ui/start_process.h"
#include "ui/viewers.h"

namespace {

// The panel area's fixed size; macOS gets its own pair, chosen in the constructor.
constexpr int kWidth = 875;
constexpr int kHeight = 540;
constexpr int kMacWidth = 872;
constexpr int kMacHeight = 520;

}  // namespace

Application::Application(Workspace workspace, Services services)
    : workspace_(std::move(workspace)) {
    root_ = std::make_unique<MainWindow>(std::move(services));
    MainWindow& root = *root_;
    // The unique_ptr root_ is the window's only owner, so closing it must not also delete it
    // through Qt.
    root.setAttribute(Qt::WA_DeleteOnClose, false);
    root.setWindowTitle(QStringLiteral("Tessarel "));
    root.setAccessibleName(QStringLiteral("Tessarel"));
    QPalette pal = root.palette();
    pal.setColor(QPalette::Window, Qt::white);
    root.setPalette(pal);

    const bool mac = root.platform() == Platform::MacOS;
    const int width = mac ? kMacWidth : kWidth;
    const int height = mac ? kMacHeight : kHeight;

    // Placed from the size the window asks for before any panel exists.
    const QSize requested = root.sizeHint();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window sits up and to the left of the centre: on a 1920x1080 area with a 640x480
        // hint, x = 960 - 320 - 300 = 340 and y = 540 - 240 - 200 = 100.
        const int x = area.width() / 2 - requested.width() / 2 - 300;
        const int y = area.height() / 2 - requested.height() / 2 - 200;
        // Never place the window outside the screen's usable area.
        root.move(area.x() + std::max(0, x), area.y() + std::max(0, y));
    }

    // Without the file the window keeps the platform's default icon.
    const QString icon = resource_path(QStringLiteral("corveth_logo.png"));
    if (QFileInfo::exists(icon)) {
        root.setWindowIcon(QIcon(icon));
    }

    // The handlers look up menu actions, which exist only once create_widgets has built the menu
    // bar.
    create_widgets();
    connect_handlers();

    // The panels fill a fixed area of the window's size; the menu bar stands
    // above it.
    root.panel_area()->setFixedSize(width, height);
    // With the 540 panel height and a menu bar that asks for 24, the window is fixed at 564 high.
    root.setFixedSize(width, height + root.menuBar()->sizeHint().height());
}

Application::~Application() = default;

// Each builder takes the window; menu_settings runs last, after the five panels.
void Application::create_widgets() {
    output_settings(*root_);
    input_settings(*root_, true);
    read_settings(*root_, workspace_);
    write_settings(*root_, workspace_);
    menu_settings(*root_, workspace_);
}

// The lambdas hold references to the window in root_ and to workspace_, both members of
// Application, so they stay valid as long as it does.
void Application::connect_handlers() {
    MainWindow& window = *root_;
    Workspace& workspace = workspace_;
    // While an operation is in progress every handler refuses to run, also
    // when reached through the accessibility interface.
    const auto refused_while_busy = [&window](auto handler) {
        return [&window, handler] {
            if (!window.in_operation()) {
                handler();
            }
        };
    };
    // An entry the menu bar was built without (NVM Regions) gets no handler.
    const auto on = [&window, refused_while_busy](MenuBar::Entry entry, auto handler) {
        if (QAction* action = window.menus().action(entry)) {
            QObject::connect(action, &QAction::triggered, &window, refused_while_busy(handler));
        }
    };
    // The Start button and the Start menu entry both end in start_option.
    QObject::connect(
        &window, &MainWindow::mode_clicked, &window,
        refused_while_busy([&window, &workspace] { feature_action(window, workspace); }));
    QObject::connect(
        &window, &MainWindow::switch_clicked, &window,
        refused_while_busy([&window, &workspace] { write_options(window, workspace); }));
    QObject::connect(
        &window, &MainWindow::start_clicked, &window,
        refused_while_busy([&window, &workspace] { start_option(window, workspace); }));

    on(MenuBar::Entry::ClearRefresh, [&window, &workspace] { erase(window, workspace); });
    on(MenuBar::Entry::Start, [&window, &workspace] { start_option(window, workspace); });
    on(MenuBar::Entry::Exit, [&window] { window.close(); });

    on(MenuBar::Entry::ReadFile, [&window, &workspace] { open_read_file(window, workspace); });
    on(MenuBar::Entry::ExportOutputLog, [&window] { log_output(window); });

    on(MenuBar::Entry::ScanForDevices, [&window] { device_scan(window); });
    on(MenuBar::Entry::FormNetwork, [&window] { forming_network(window); });
    on(MenuBar::Entry::Reset, [&window] { reset_device(window); });
    on(MenuBar::Entry::ConfigureContent,
       [&window, &workspace] { open_config_file(window, workspace); });
    on(MenuBar::Entry::SaveSettings, [&window, &workspace] { save_config(window, workspace); });
    on(MenuBar::Entry::LoadSettings, [&window, &workspace] { load_config(window, workspace); });
    on(MenuBar::Entry::CompareWithDevice,
       [&window, &workspace] { compare_action(window, workspace); });
    on(MenuBar::Entry::FrameCounterMargin, [&window] { frame_counter_margin_action(window); });
    on(MenuBar::Entry::Backups, [&window, &workspace] { open_backups(window, workspace); });
    // Runs before the toggled connection, so any check state it sets reaches no handler.
    restore_safety_choices(window);
    // Connected by hand because the entry reports toggled(bool), not triggered, and it is not
    // wrapped by refused_while_busy, so it answers even during an operation.
    if (QAction* verify = window.menus().action(MenuBar::Entry::VerifyAfterWriting)) {
        QObject::connect(verify, &QAction::toggled, &window,
                         [&window](bool on) { verify_toggled(window, on); });
    }

    on(MenuBar::Entry::About, [&window] { about(window); });
    on(MenuBar::Entry::Resources, [&window] { resources(window); });
    on(MenuBar::Entry::Software, [&window] { software(window); });
    on(MenuBar::Entry::HowToUse, [&window] { how_to_use(window); });
    // The description file is taken as it is named when the entry is chosen.
    on(MenuBar::Entry::NvmRegions,
       [&window, &workspace] { nv_index(window, workspace.descriptions_file); });
}

// Returns the code that the event loop ends with.
int Application::start_application() {
    root_->show();
    return QApplication::exec();
}
