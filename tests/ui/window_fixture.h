#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/application.h"
#include "files/workspace.h"
#include "qt_print.h"
#include "ui/main_window.h"
#include "ui/selection_list.h"

// Menu entries by their exact label (the first entry with it) or by position,
// separators counting, the first entry being 0.
inline QAction* menu_entry(QMenu* menu, const QString& label) {
    if (menu == nullptr) {
        return nullptr;
    }
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->text() == label) {
            return a;
        }
    }
    return nullptr;
}

inline QAction* menu_entry_at(QMenu* menu, int position) {
    if (menu == nullptr) {
        return nullptr;
    }
    const QList<QAction*> actions = menu->actions();
    return (position >= 0 && position < actions.size()) ? actions.at(position) : nullptr;
}

// Builds the tool's main window over data files in a temporary folder, with
// the machine around it scripted: the ports a scan finds and the answers of
// the file dialogs.
class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kRegions =
        "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
        "A*        : 0x0021\n"
        "B         : 0x0042\n"
        "C         : 0x0004 : 0x01 : 0x0000 : 3\n"
        "C_EXT     : 0x0050\n";

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write_file("config_nv_regions.txt", kRegions);
        write_file("NV_Descriptions.txt", "Region : Item : What it holds\nA : 0x0021 : a\n");
        write_file("read_content.txt", "");
    }

    void TearDown() override { app.reset(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    void write_file(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QByteArray read_file(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts the window as the tool does at start-up.
    void start(Platform platform = Platform::Linux) {
        Workspace workspace;
        workspace.id_file = path("config_nv_regions.txt");
        workspace.content_file = path("read_content.txt");
        workspace.descriptions_file = path("NV_Descriptions.txt");

        Services s;
        s.platform = platform;
        s.scan_ports = [this] { return ports; };
        s.device_path = [this](const QString& name) { return device_path(name); };
        s.open_port = [this](const QString& path, const PortSettings& settings) {
            return open_port(path, settings);
        };
        s.open_file_dialog = [this](QWidget*, const QString& type, const QString& suffix) {
            dialog_requests.append(type + "|" + suffix);
            return dialog_answer;
        };
        s.save_file_dialog = s.open_file_dialog;
        s.open_with_default_app = [this](const QString& path) {
            opened_files.append(path);
            return true;
        };
        s.open_url = [this](const QUrl& url) {
            opened_urls.append(url);
            return true;
        };
        s.now = [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); };
        if (adjust_services) {
            adjust_services(s);
        }
        app = std::make_unique<Application>(workspace, s);
        win().show();
        settle();
    }

    MainWindow& win() { return app->window(); }
    Workspace& workspace() { return app->workspace(); }

    // Lets deferred deletions of replaced panels happen.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // A live widget by its accessible name, as a screen reader would find it.
    template <class T>
    T* named(const QString& name) {
        settle();
        T* found = nullptr;
        for (T* w : win().findChildren<T*>()) {
            if (w->accessibleName() == name) {
                EXPECT_EQ(found, nullptr) << "two widgets named " << name.toStdString();
                found = w;
            }
        }
        EXPECT_NE(found, nullptr) << "no widget named " << name.toStdString();
        return found;
    }

    // A menu of the menu bar by its title.
    QMenu* menu(const QString& title) { return named<QMenu>(title); }

    // The value entries in panel order: each label with its entry.
    std::vector<std::pair<QLabel*, QLineEdit*>> entry_widgets() {
        std::vector<std::pair<QLabel*, QLineEdit*>> out;
        QLabel* pending = nullptr;
        for (QObject* child : named<QWidget>("Values to write")->children()) {
            if (auto* label = qobject_cast<QLabel*>(child)) {
                pending = label;
            } else if (auto* entry = qobject_cast<QLineEdit*>(child)) {
                out.emplace_back(pending, entry);
                pending = nullptr;
            }
        }
        return out;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    void click_item(SelectionList* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    void choose_mode(const QString& label) { click(named<QRadioButton>(label)); }

    QTemporaryDir dir;
    QStringList ports;
    // How the window reaches a port: its device path, and opening it. By
    // default no port opens.
    std::function<QString(const QString&)> device_path = [](const QString& name) { return name; };
    std::function<std::unique_ptr<SerialLink>(const QString&, const PortSettings&)> open_port =
        [](const QString&, const PortSettings&) -> std::unique_ptr<SerialLink> {
        throw PortError("no ports in window tests");
    };
    QString dialog_answer;
    QStringList dialog_requests;
    QStringList opened_files;
    QList<QUrl> opened_urls;
    // Changes the scripted machine before the window starts (real ports, say).
    std::function<void(Services&)> adjust_services;
    std::unique_ptr<Application> app;
};

inline const QStringList kWelcome = {
    "Welcome to Tessarel!", "Please select an Application then Port/s",
    "Press [Start Process] to begin once all selections have been made."};
