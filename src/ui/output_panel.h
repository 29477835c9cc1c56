#pragma once

#include <QFrame>
#include <QString>

#include "core/platform.h"

class QListWidget;
class QProgressBar;
class QPushButton;

// The output panel along the bottom of the window: the Start Process button,
// the progress bar and the output log.
class OutputPanel : public QFrame {
    Q_OBJECT
public:
    // Start Process disabled, the bar at 0, the log empty.
    explicit OutputPanel(Platform platform, QWidget* parent = nullptr);

    bool start_enabled() const;
    void set_start_enabled(bool enabled);

    // The bar's value, 0 to 100; a larger value shows a full bar.
    double progress() const { return progress_; }
    void set_progress(double value);

    // The output log: lines are appended at the end and never stay selected.
    void append_line(const QString& line);
    void append_line_no_scroll(const QString& line);
    void clear_log();
    int line_count() const;
    QString line(int i) const;

signals:
    void start_clicked();

private:
    QPushButton* start_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QListWidget* log_ = nullptr;
    double progress_ = 0;
};
