#pragma once

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <array>
#include <vector>

#include "core/platform.h"

class QProgressBar;
class QPushButton;

// The output log's view: every line shown whole, wrapped inside the view's
// width with its continuation rows indented, and a vertical scroll bar when
// the rows outnumber the view. Appending costs the same however many lines
// the log holds: each line's rows are counted once, when it comes, and only
// the lines in view are laid out to be drawn. The view follows the end of
// the log until the user scrolls away from it, and again once they are back
// at the bottom. It selects nothing and takes no focus.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Lines longer than this are shown cut, with "…" after the first
    // kShownLength characters; line() still gives them whole.
    static constexpr int kShownLength = 2000;

    explicit LogView(QWidget* parent = nullptr);

    // Adds `text` as the last line; with `follow`, and unless the user has
    // scrolled away from the end, the view then shows the end of the log.
    void append(const QString& text, bool follow);
    void clear();
    int count() const { return static_cast<int>(lines_.size()); }
    // Line `i` as appended, or "" when there is no such line.
    QString line(int i) const;

    // One row as the view draws it: the piece of the shown line, and where
    // it stands, in the view's coordinates taking the line's top as 0.
    struct Row {
        QString text;
        QRectF place;
    };
    // The rows that line `i` is drawn as.
    QList<Row> rows_of(int i) const;
    // The lines drawn in the view, wholly or in part: the first and the last
    // (-1 and -1 for an empty log).
    int first_line_in_view() const;
    int last_line_in_view() const;
    // How many rows of the font fit in the view.
    int rows_in_view() const;
    // The width that rows are wrapped at, and the indent of continuation
    // rows, in pixels.
    int wrap_width() const;
    int indent() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The line as it is drawn: cut after kShownLength characters, control
    // characters as blanks.
    static QString shown_text(const QString& line);
    // Where the shown text breaks into rows: the start of every row.
    QList<int> breaks(const QString& shown) const;
    // True when every character of `shown` has an advance of its own that
    // adds up with the others' (plain Latin text); other text is laid out by
    // the font engine.
    static bool simple_text(const QString& shown);
    // The start of every row of the shown text: breaks() for text that does
    // not fit in one row.
    QList<int> row_starts(const QString& shown) const;
    qreal advance(QChar c) const;
    int row_count(const QString& line) const;
    int row_height() const;
    // Index of the line that holds visual row `row`.
    int line_at_row(qint64 row) const;
    qint64 rows_before(int i) const { return i == 0 ? 0 : ends_[static_cast<size_t>(i - 1)]; }
    qint64 total_rows() const { return ends_.empty() ? 0 : ends_.back(); }
    void recount_rows();
    void update_range(bool to_end);
    // Brings the scroll bar up to the lines appended since it last was.
    void catch_up() const;

    std::vector<QString> lines_;
    // The rows of lines 0 to i together, for every line i.
    std::vector<qint64> ends_;
    mutable std::array<qreal, 256> latin_advances_;
    mutable QHash<QChar, qreal> advances_;
    int counted_width_ = -1;
    // The view shows the end of the log as lines come.
    bool follow_ = true;
    // The program, not the user, is moving the scroll bar.
    bool adjusting_ = false;
    // Lines came since the scroll bar's range was set, and one of them asked
    // for the end of the log to be shown.
    bool range_due_ = false;
    bool to_end_ = false;
};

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

    // The output log. append_line shows the new line unless the user has
    // scrolled up the log; append_line_no_scroll leaves the view where it is.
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
    LogView* log_ = nullptr;
    double progress_ = 0;
};
