#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "app/output_log.h"
#include "app/services.h"

class QAction;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;
class SelectionList;

// The main window: every panel builder, handler and operation receives it and
// reaches the widgets through these members. It is also the output log.
class MainWindow : public QMainWindow, public OutputLog {
    Q_OBJECT
public:
    explicit MainWindow(Services services);

    // Output log.
    void append_line(const QString& line) override;
    void append_line_no_scroll(const QString& line) override;
    void clear_log() override;
    int line_count() const override;
    QString line(int i) const override;
    QStringList log_lines() const;

    // Progress bar: sets the value (0 to 100; more shows a full bar) and
    // redraws the window at once without handling input.
    void bar_update(double value);
    double progress_value() const { return progress_value_; }
    // A new progress bar starts at 0.
    void reset_progress() { progress_value_ = 0; }

    // Application mode. Setting it from the program shows the matching radio
    // button as chosen (none for 0) and runs nothing.
    int v_value() const { return v; }
    void set_v(int value);

    // Write-from-file switch. Setting it from the program runs nothing.
    QString w_value() const { return w; }
    void set_w(const QString& value);

    // The value entries in panel order: each label with its entry.
    std::vector<std::pair<QLabel*, QLineEdit*>> value_entries() const;

    // Places a panel in the window's grid, replacing the one that stood there.
    // The grid has three columns (choice and ports, Reading Settings, Writing
    // Settings) and three rows (choice, ports, output).
    void place_panel(QFrame*& member, QFrame* panel, int row, int column, int row_span,
                     int column_span);

    // Called by the panels' widgets.
    void radio_clicked(int value);
    void switch_clicked(bool on);

    Services services;

    int v = 0;
    QString w = QStringLiteral("0");

    QRadioButton* radio1 = nullptr;
    QRadioButton* radio2 = nullptr;
    QRadioButton* radio3 = nullptr;
    SelectionList* Lb1 = nullptr;
    SelectionList* Lb2 = nullptr;
    QPushButton* start_button = nullptr;
    QProgressBar* progress = nullptr;
    QListWidget* Lb3 = nullptr;
    SelectionList* Lb4 = nullptr;
    QCheckBox* write_select = nullptr;
    QLabel* write_file_label = nullptr;
    QWidget* fr_write_back = nullptr;

    QMenuBar* menu_bar = nullptr;
    QMenu* file_menu = nullptr;
    QMenu* view_menu = nullptr;
    QMenu* tools_menu = nullptr;
    QMenu* help_menu = nullptr;

    QFrame* fr = nullptr;
    QFrame* fr_ports = nullptr;
    QFrame* fr_read_main = nullptr;
    QFrame* fr_write = nullptr;
    QFrame* fr_output_main = nullptr;

    QWidget* central = nullptr;
    QGridLayout* grid = nullptr;

private:
    double progress_value_ = 0;
};

// Menu entries are addressed by their exact label (the first entry with it)
// or by position, separators counting, the first entry being 0.
QAction* menu_entry(QMenu* menu, const QString& label);
QAction* menu_entry_at(QMenu* menu, int position);
