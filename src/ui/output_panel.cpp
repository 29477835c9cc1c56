#include "ui/output_panel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <utility>

#include "ui/look.h"

namespace {

// Space left of the rows, and kept free at the right of the widest row.
constexpr int kMargin = 3;
// Rows of plain text are measured a character at a time; the font engine may
// set them a little wider (kerning), which this many pixels absorb.
constexpr qreal kSlack = 2;
// Continuation rows stand this many "0" widths right of the line's start.
constexpr int kIndentChars = 2;

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
    latin_advances_.fill(-1);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    QScrollBar* bar = verticalScrollBar();
    dress_scroll_bar(bar);
    bar->setSingleStep(1);
    bar->setAccessibleName(QStringLiteral("Output Log scroll bar"));
    // The user's own scrolling decides whether the view follows the end: away
    // from the bottom it stays put, back at the bottom it follows again.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!adjusting_) {
            follow_ = value >= bar->maximum();
        }
    });
}

QString LogView::shown_text(const QString& line) {
    const bool plain =
        line.size() <= kShownLength && std::none_of(line.cbegin(), line.cend(), [](QChar c) {
            return c.unicode() < 0x20 || c.unicode() == 0x7f;
        });
    if (plain) {
        return line;  // shared, not copied
    }
    QString shown = line;
    if (shown.size() > kShownLength) {
        int cut = kShownLength;
        if (shown.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        shown = shown.left(cut) + QChar(0x2026);
    }
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = QLatin1Char(' ');
        }
    }
    return shown;
}

bool LogView::simple_text(const QString& shown) {
    for (QChar c : shown) {
        const char16_t u = c.unicode();
        if (u >= 0x300 && u != 0x2026) {
            return false;
        }
    }
    return true;
}

qreal LogView::advance(QChar c) const {
    if (c.unicode() < latin_advances_.size()) {
        qreal& known = latin_advances_[c.unicode()];
        if (known < 0) {
            known = QFontMetricsF(font()).horizontalAdvance(c);
        }
        return known;
    }
    auto it = advances_.constFind(c);
    if (it == advances_.constEnd()) {
        it = advances_.insert(c, QFontMetricsF(font()).horizontalAdvance(c));
    }
    return it.value();
}

int LogView::wrap_width() const {
    // The scroll bar's room is kept whether it shows or not, so that its
    // coming and going never changes how lines wrap.
    const int bar = verticalScrollBar()->sizeHint().width();
    return std::max(width() - 2 * frameWidth() - bar - 2 * kMargin, 8 * indent());
}

int LogView::indent() const {
    return QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * kIndentChars;
}

int LogView::row_height() const {
    return std::max(1, QFontMetrics(font()).lineSpacing());
}

QList<int> LogView::breaks(const QString& shown) const {
    QList<int> starts{0};
    const qreal first_width = wrap_width();
    const qreal later_width = first_width - indent();
    if (!simple_text(shown)) {
        QTextLayout layout(shown, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (int row = 0;; ++row) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(row == 0 ? first_width : later_width);
            if (row > 0) {
                starts.append(line.textStart());
            }
        }
        layout.endLayout();
        return starts;
    }
    // Greedy: a row breaks after its last blank that lets the next character
    // fit, or, in a word longer than the row, before the character that does
    // not fit. Blanks at a row's end hang past its edge and are not drawn.
    qreal room = first_width - kSlack;
    int row_start = 0;
    int after_blank = -1;   // where the row may break, -1 when nowhere yet
    qreal x = 0;            // width of the row so far
    qreal since_blank = 0;  // width of the characters after `after_blank`
    for (int i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        const qreal w = advance(c);
        if (c == QLatin1Char(' ')) {
            x += w;
            after_blank = i + 1;
            since_blank = 0;
            continue;
        }
        if (x + w > room && i > row_start) {
            if (after_blank > row_start && after_blank < i + 1) {
                row_start = after_blank;
                x = since_blank;
            } else {
                row_start = i;
                x = 0;
                since_blank = 0;
            }
            starts.append(row_start);
            room = later_width - kSlack;
            after_blank = -1;
        }
        x += w;
        since_blank += w;
    }
    return starts;
}

QList<int> LogView::row_starts(const QString& shown) const {
    // Most lines fit in one row: no need to find breaks for those.
    if (simple_text(shown)) {
        qreal x = 0;
        const qreal room = wrap_width() - kSlack;
        bool fits = true;
        for (QChar c : shown) {
            x += advance(c);
            if (x > room && c != QLatin1Char(' ')) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return {0};
        }
    }
    return breaks(shown);
}

int LogView::row_count(const QString& line) const {
    return static_cast<int>(row_starts(shown_text(line)).size());
}

void LogView::append(const QString& text, bool follow) {
    if (counted_width_ < 0) {
        counted_width_ = wrap_width();
    }
    lines_.push_back(text);
    ends_.push_back(total_rows() + row_count(text));
    // The scroll bar catches up once the lines of this turn of the event
    // loop are in (or when the view is read): a scroll bar told of every
    // line would cost more than the line itself.
    to_end_ = to_end_ || follow;
    if (!range_due_) {
        range_due_ = true;
        QMetaObject::invokeMethod(
            this, [this] { catch_up(); }, Qt::QueuedConnection);
        viewport()->update();
    }
}

void LogView::catch_up() const {
    if (range_due_) {
        auto* self = const_cast<LogView*>(this);
        self->range_due_ = false;
        self->update_range(std::exchange(self->to_end_, false));
        self->viewport()->update();
    }
}

void LogView::clear() {
    lines_.clear();
    ends_.clear();
    follow_ = true;
    range_due_ = false;
    to_end_ = false;
    update_range(true);
    viewport()->update();
}

QString LogView::line(int i) const {
    return (i >= 0 && i < count()) ? lines_[static_cast<size_t>(i)] : QString();
}

int LogView::rows_in_view() const {
    return std::max(1, viewport()->height() / row_height());
}

void LogView::update_range(bool to_end) {
    QScrollBar* bar = verticalScrollBar();
    const qint64 last_top = std::max<qint64>(0, total_rows() - rows_in_view());
    adjusting_ = true;
    bar->setPageStep(rows_in_view());
    bar->setRange(0, static_cast<int>(std::min<qint64>(last_top, INT_MAX)));
    if (to_end && follow_) {
        bar->setValue(bar->maximum());
    }
    adjusting_ = false;
}

void LogView::recount_rows() {
    counted_width_ = wrap_width();
    qint64 total = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        total += row_count(lines_[i]);
        ends_[i] = total;
    }
}

int LogView::line_at_row(qint64 row) const {
    const auto it = std::upper_bound(ends_.begin(), ends_.end(), row);
    return static_cast<int>(it - ends_.begin());
}

int LogView::first_line_in_view() const {
    if (lines_.empty()) {
        return -1;
    }
    catch_up();
    return std::min(line_at_row(verticalScrollBar()->value()), count() - 1);
}

int LogView::last_line_in_view() const {
    if (lines_.empty()) {
        return -1;
    }
    catch_up();
    const int rows = (viewport()->height() + row_height() - 1) / row_height();
    const qint64 last_row = std::min<qint64>(verticalScrollBar()->value() + rows, total_rows()) - 1;
    return std::min(line_at_row(std::max<qint64>(last_row, 0)), count() - 1);
}

QList<LogView::Row> LogView::rows_of(int i) const {
    QList<Row> rows;
    if (i < 0 || i >= count()) {
        return rows;
    }
    const QString shown = shown_text(lines_[static_cast<size_t>(i)]);
    const QFontMetricsF metrics(font());
    const int height = row_height();
    QList<int> starts = row_starts(shown);
    starts.append(static_cast<int>(shown.size()));
    for (int r = 0; r + 1 < starts.size(); ++r) {
        const QString text = shown.mid(starts[r], starts[r + 1] - starts[r]);
        QString drawn = text;
        while (drawn.endsWith(QLatin1Char(' '))) {
            drawn.chop(1);
        }
        const qreal x = kMargin + (r == 0 ? 0 : indent());
        rows.append({text, QRectF(x, r * height, metrics.horizontalAdvance(drawn), height)});
    }
    return rows;
}

void LogView::paintEvent(QPaintEvent*) {
    // Drawn before the scroll bar caught up, the view shows where it was;
    // catching up draws it again.
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    if (lines_.empty()) {
        return;
    }
    const int height = row_height();
    const int ascent = QFontMetrics(font()).ascent();
    const qint64 top_row = verticalScrollBar()->value();
    int i = line_at_row(top_row);
    qreal y = static_cast<qreal>(rows_before(i) - top_row) * height;
    const qreal bottom = viewport()->height();
    while (i < count() && y < bottom) {
        for (const Row& row : rows_of(i)) {
            const qreal row_top = y + row.place.top();
            if (row_top + height > 0 && row_top < bottom) {
                painter.drawText(QPointF(row.place.left(), row_top + ascent), row.text);
            }
        }
        y += static_cast<qreal>(ends_[static_cast<size_t>(i)] - rows_before(i)) * height;
        ++i;
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (counted_width_ >= 0 && wrap_width() != counted_width_) {
        recount_rows();
    }
    range_due_ = false;
    update_range(std::exchange(to_end_, false) || follow_);
}

void LogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        advances_.clear();
        latin_advances_.fill(-1);
        if (counted_width_ >= 0) {
            recount_rows();
        }
        update_range(true);
    }
}

void LogView::scrollContentsBy(int, int) {
    viewport()->update();
}

OutputPanel::OutputPanel(Platform platform, QWidget* parent) : QFrame(parent) {
    const bool mac = platform == Platform::MacOS;
    QGridLayout* layout =
        dress_panel(this, QStringLiteral("output_panel"), QStringLiteral("Output panel"));

    start_ = new QPushButton(QStringLiteral("Start Process"), this);
    start_->setAccessibleName(QStringLiteral("Start Process"));
    start_->setFont(button_font(platform));
    start_->setFixedWidth(chars_wide(start_, mac ? 19 : 18));
    start_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, &OutputPanel::start_clicked);
    layout->addWidget(start_, 13, 0, Qt::AlignLeft);
    layout->setContentsMargins(6, 6, 6, 6);

    bar_ = new QProgressBar(this);
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setOrientation(Qt::Horizontal);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(true);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setFixedWidth(mac ? 300 : 290);
    if (mac) {
        bar_->setFixedHeight(12);
    }
    layout->addWidget(bar_, 13, 1, Qt::AlignLeft);

    log_ = new LogView(this);
    log_->setAccessibleName(QStringLiteral("Output Log"));
    // The log takes the panel's width up to its own and wraps what is wider.
    // Its height is six lines and the height a sideways scroll bar would
    // take, so the panel keeps its size.
    if (mac) {
        log_->setFont(small_font());
    }
    log_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    log_->setMaximumWidth(chars_wide(log_, mac ? 66 : 78));
    log_->setFixedHeight(lines_tall(log_, 6) + log_->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(log_, 14, 0, 5, 3);
    // Spare width goes to the right of the button and the bar.
    layout->setColumnStretch(2, 1);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
}

bool OutputPanel::start_enabled() const {
    return start_->isEnabled();
}

void OutputPanel::set_start_enabled(bool enabled) {
    start_->setEnabled(enabled);
}

void OutputPanel::set_progress(double value) {
    progress_ = value;
    const double shown = value < 0 ? 0 : (value > 100 ? 100 : value);
    bar_->setValue(static_cast<int>(shown * 10));
}

void OutputPanel::append_line(const QString& line) {
    log_->append(line, true);
}

void OutputPanel::append_line_no_scroll(const QString& line) {
    log_->append(line, false);
}

void OutputPanel::clear_log() {
    log_->clear();
}

int OutputPanel::line_count() const {
    return log_->count();
}

QString OutputPanel::line(int i) const {
    return log_->line(i);
}
