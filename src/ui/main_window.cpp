#include "ui/main_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/menu_bar.h"
#include "ui/output_panel.h"
#include "ui/ports_panel.h"
#include "ui/reading_panel.h"
#include "ui/writing_panel.h"

MainWindow::MainWindow(Services s) : services_(std::move(s)) {
    // The window has a fixed size: a title, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    central_ = new QWidget(this);
    central_->setAutoFillBackground(true);
    QPalette pal = central_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central_->setPalette(pal);
    grid_ = new QGridLayout(central_);
    grid_->setContentsMargins(5, 5, 5, 5);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(10);
    // The application choice panel with the port panel right below it.
    side_ = new QVBoxLayout;
    side_->setSpacing(10);
    grid_->addLayout(side_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    // Spare height goes below the panels, spare width to their right, so the
    // output panel stands right below Reading Settings and ends above the
    // bottom of Writing Settings.
    grid_->setRowStretch(2, 1);
    grid_->setColumnStretch(3, 1);
    setCentralWidget(central_);
}

template <class Panel>
void MainWindow::take_place(Panel*& member, Panel* panel, QLayout* layout) {
    if (member != nullptr) {
        layout->removeWidget(member);
        member->hide();
        member->deleteLater();
    }
    member = panel;
}

template <class Panel>
void MainWindow::place(Panel*& member, Panel* panel, int row, int column, int row_span,
                       int column_span, Qt::Alignment alignment) {
    take_place(member, panel, grid_);
    grid_->addWidget(panel, row, column, row_span, column_span, alignment);
    panel->show();
}

template <class Panel>
void MainWindow::place_at_side(Panel*& member, Panel* panel, int index) {
    take_place(member, panel, side_);
    side_->insertWidget(index, panel, 0, Qt::AlignLeft | Qt::AlignTop);
    panel->show();
}

void MainWindow::install(ApplicationsPanel* panel) {
    place_at_side(applications_, panel, 0);
    connect(panel, &ApplicationsPanel::mode_clicked, this, &MainWindow::mode_clicked);
}

void MainWindow::install(PortsPanel* panel) {
    place_at_side(ports_, panel, applications_ != nullptr ? 1 : 0);
}

void MainWindow::install(ReadingPanel* panel) {
    place(reading_, panel, 0, 1, 1, 1);
}

void MainWindow::install(WritingPanel* panel) {
    place(writing_, panel, 0, 2, 2, 1);
    connect(panel, &WritingPanel::switch_clicked, this, &MainWindow::switch_clicked);
}

void MainWindow::install(OutputPanel* panel) {
    // Below the side panels and Reading Settings, as wide as they are together.
    place(output_, panel, 1, 0, 1, 2, Qt::AlignTop);
    connect(panel, &OutputPanel::start_clicked, this, &MainWindow::start_clicked);
}

void MainWindow::install(MenuBar* menu_bar) {
    menus_ = menu_bar;
    setMenuBar(menu_bar);
}

void MainWindow::append_line(const QString& text) {
    if (output_ != nullptr) {
        output_->append_line(text);
    }
}

void MainWindow::append_line_no_scroll(const QString& text) {
    if (output_ != nullptr) {
        output_->append_line_no_scroll(text);
    }
}

void MainWindow::clear_log() {
    if (output_ != nullptr) {
        output_->clear_log();
    }
}

int MainWindow::line_count() const {
    return output_ != nullptr ? output_->line_count() : 0;
}

QString MainWindow::line(int i) const {
    return output_ != nullptr ? output_->line(i) : QString();
}

QStringList MainWindow::log_lines() const {
    QStringList out;
    for (int i = 0; i < line_count(); ++i) {
        out.append(line(i));
    }
    return out;
}

void MainWindow::bar_update(double value) {
    if (output_ != nullptr) {
        output_->set_progress(value);
    }
    // Redraw now, while the operation holds the GUI thread; no input is handled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

double MainWindow::progress_value() const {
    return output_ != nullptr ? output_->progress() : 0;
}
