#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "core/output_log.h"
#include "core/progress.h"
#include "ui/applications_panel.h"
#include "ui/services.h"

class MenuBar;
class OutputPanel;
class PortsPanel;
class QGridLayout;
class QLayout;
class QVBoxLayout;
class ReadingPanel;
class WritingPanel;

// The main window: it holds the five panels and the menu bar, and it is the
// output log and the progress sink of every operation. The code that sets the
// window up reaches the panels through the accessors below and works through
// their own operations.
class MainWindow : public QMainWindow, public OutputLog, public Progress {
    Q_OBJECT
public:
    explicit MainWindow(Services services);

    const Services& services() const { return services_; }
    Platform platform() const { return services_.platform; }

    // Where new panels are built; pass it as their parent.
    QWidget* panel_area() const { return central_; }

    // Puts a panel in its place, replacing (and deleting) the one there. The
    // application choice panel stands above the port panel on the left,
    // Reading Settings beside them and Writing Settings on the right; the
    // output panel fills the width left of Writing Settings below the others.
    // No panel covers another.
    void install(ApplicationsPanel* panel);
    void install(PortsPanel* panel);
    void install(ReadingPanel* panel);
    void install(WritingPanel* panel);
    void install(OutputPanel* panel);
    void install(MenuBar* menu_bar);

    // The panels; each exists once the start-up built it.
    ApplicationsPanel& applications() { return *applications_; }
    PortsPanel& ports() { return *ports_; }
    ReadingPanel& reading() { return *reading_; }
    WritingPanel& writing() { return *writing_; }
    OutputPanel& output() { return *output_; }
    MenuBar& menus() { return *menus_; }

    // Output log (the output panel's).
    void append_line(const QString& line) override;
    void append_line_no_scroll(const QString& line) override;
    void clear_log() override;
    int line_count() const override;
    QString line(int i) const override;
    QStringList log_lines() const;

    // Whether an operation that talks to a device is in progress: while it
    // is, every control and menu entry refuses input (see OperationGuard).
    bool in_operation() const { return in_operation_; }
    void set_in_operation(bool on) { in_operation_ = on; }

    // Progress bar: sets the value and redraws the window at once without
    // handling input.
    void bar_update(double value) override;
    double progress_value() const;

signals:
    // Forwarded from whichever panel is installed at the time.
    void mode_clicked(Mode mode);
    void switch_clicked(bool on);
    void start_clicked();

private:
    template <class Panel>
    void take_place(Panel*& member, Panel* panel, QLayout* layout);
    template <class Panel>
    void place(Panel*& member, Panel* panel, int row, int column, int row_span, int column_span,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    template <class Panel>
    void place_at_side(Panel*& member, Panel* panel, int index);

    Services services_;
    QWidget* central_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QVBoxLayout* side_ = nullptr;

    ApplicationsPanel* applications_ = nullptr;
    PortsPanel* ports_ = nullptr;
    ReadingPanel* reading_ = nullptr;
    WritingPanel* writing_ = nullptr;
    OutputPanel* output_ = nullptr;
    MenuBar* menus_ = nullptr;
    bool in_operation_ = false;
};
