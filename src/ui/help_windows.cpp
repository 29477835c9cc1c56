/*
 * Builds the Help menu's windows as separate top-level windows owned by the main window.
 * new_help_window titles, places and colours each one, and help_window_place works out its
 * geometry from the screen area and the main window's frame. about, resources, software and
 * nv_index then fill the window with text, link lines or a table. Link lines and How to Use go
 * through url_callback, which reports a failure as one line in the main window's output log.
 */
#include "ui/help_windows.h"

#include <QtSerialPort/qtserialportversion.h>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "files/description_file.h"
#include "files/text_lines.h"
#include "files/workspace.h"
#include "ui/main_window.h"
#include "ui/web_addresses.h"

namespace {

// A line of blue text that runs `on_click` when the first mouse button
// releases over it.
class LinkLine : public QLabel {
public:
    LinkLine(const QString& text, std::function<void()> on_click, QWidget* parent)
        : QLabel(text, parent), on_click_(std::move(on_click)) {
        setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    }

protected:
    // Firing on release, and only inside the label, lets a press that is dragged off the line end
    // without running the callback; the event still goes on to QLabel.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            on_click_();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> on_click_;
};

// Size of a help window and how far left of and above the screen's middle its top-left corner
// goes; see help_window_place.
struct WindowShape {
    int width;
    int height;
    int left;  // placement offsets
    int up;
};

// The frame the window system puts around the main window, as the frame a
// new window will get; none before the main window is shown.
QMargins frame_of(const QWidget& main) {
    const QRect frame = main.frameGeometry();
    const QRect inner = main.geometry();
    // Before the first show, or while the reported frame does not enclose the inner geometry,
    // there is no frame to copy, so zero margins are used. Example: frame (0,0)-(1015,790) around
    // inner (8,31)-(1007,782) gives margins of 8, 31, 8, 8.
    if (!main.isVisible() || !frame.contains(inner)) {
        return {};
    }
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// A new help window beside the main window: titled, placed and sized, white,
// with the icon on Windows. Escape closes it.
QWidget* new_help_window(MainWindow& main, const QString& title, const WindowShape& shape) {
    // Parenting to the main window with Qt::Window gives a separate window that the main window
    // owns, and WA_DeleteOnClose frees it on close, so each open adds a new window.
    auto* w = new QWidget(&main, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(title);
    w->setAccessibleName(title);
    // Falls back to the primary screen, and to an empty area when there is none, which
    // help_window_place turns into a window at the origin.
    QScreen* screen = main.screen() != nullptr ? main.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    w->setGeometry(
        help_window_place(area, frame_of(main), shape.width, shape.height, shape.left, shape.up));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    if (main.platform() == Platform::Windows) {
        const QString icon = resource_path(QStringLiteral("corveth_logo.png"));
        if (QFileInfo::exists(icon)) {
            w->setWindowIcon(QIcon(icon));
        }
    }
    // The WindowShortcut context makes Escape close only the help window that has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, w, &QWidget::close);
    return w;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    label->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    return label;
}

QLabel* link(MainWindow& main, const QString& text, const QUrl& url, QWidget* parent) {
    auto* label = new LinkLine(
        text, [&main, url] { url_callback(main, url); }, parent);
    label->setAccessibleName(text);
    return label;
}

// The window keeps the size it was given rather than growing with its
// content.
void keep_size(QLayout* layout) {
    // SetNoConstraint stops the layout from setting the window's minimum and maximum sizes from
    // its contents.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

// Lays the lines out in one left-aligned column.
void stack_lines(QWidget* window, const QList<QLabel*>& lines, Qt::CursorShape cursor) {
    auto* layout = new QVBoxLayout(window);
    keep_size(layout);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    for (QLabel* line : lines) {
        line->setCursor(cursor);
        layout->addWidget(line, 0, Qt::AlignLeft);
    }
    // The stretch takes the spare height below the lines, so they stay packed at the top.
    layout->addStretch(1);
}

constexpr int kDescriptionWrap = 450;

// Lets the label's text run as wide as it needs up to `width` pixels, and
// wraps it onto further lines beyond.
void wrap_at(QLabel* label, int width) {
    const QMargins m = label->contentsMargins();
    const int text_width = label->fontMetrics().horizontalAdvance(label->text());
    label->setWordWrap(true);
    // Example with 5-pixel side margins: text 300 pixels wide gets a fixed width of 311, while
    // text 600 wide is capped at 450 plus 10, which is 460, and wraps.
    label->setFixedWidth(std::min(text_width + 1, width) + m.left() + m.right());
}

bool on_windows(const MainWindow& main) {
    return main.platform() == Platform::Windows;
}

}  // namespace

QRect help_window_place(const QRect& area, const QMargins& frame, int width, int height, int left,
                        int up) {
    if (area.isEmpty()) {
        // Without a known screen area, the window goes to the origin at its requested size.
        return {QPoint(0, 0), QSize(width, height)};
    }
    // The room inside the frame that the window system adds.
    const QRect room = area.marginsRemoved(frame);
    // Shrinks to fit the room but never below 1x1. Example: a 1000x550 window in an area 800 wide
    // with 8-pixel side frames gets a width of 784.
    const QSize size = QSize(width, height).boundedTo(room.size()).expandedTo(QSize(1, 1));
    // Left of and above the middle of the screen by the window's offsets,
    // then moved as little as it takes to lie inside the room.
    int x = area.x() + std::max(0, area.width() / 2 - left);
    int y = area.y() + std::max(0, area.height() / 2 - up);
    // The std::max keeps the upper bound from falling below the lower one, as std::clamp requires.
    // Example: area (0,0,1920,1040), frame 8,31,8,8, a 300x200 window with offsets 50 and 100: x =
    // 960 - 50 = 910 and y = 520 - 100 = 420, which lie inside [8, 1612] and [31, 832], so both
    // stay.
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    y = std::clamp(y, room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QString about_text() {
    return QStringLiteral(
        "Welcome to the Tessarel! "
        "This tool allows for the cloning of a coordinator within a ZigBee 3.0 Mesh Network using "
        "the Corveth Hollin-1 and Hollin-2 devices. "
        "It is written in C++ with the Qt toolkit and works through the coordinators' serial "
        "command and monitoring interface. "
        "For more information please refer to the Resources section.");
}

void about(MainWindow& main) {
    QWidget* w = new_help_window(main, QStringLiteral("About"), {300, 200, 50, 100});
    // The text edit fills the whole window with no margins and wraps at its width, and read-only
    // keeps the text as given.
    auto* text = new QPlainTextEdit(about_text(), w);
    text->setAccessibleName(QStringLiteral("About text"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
    auto* layout = new QVBoxLayout(w);
    keep_size(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    w->show();
}

void resources(MainWindow& main) {
    const WebAddresses web = web_addresses();
    QWidget* w = new_help_window(main, QStringLiteral("Resources"), {300, 170, 50, 100});
    stack_lines(
        w,
        {caption(QStringLiteral("For information on how this tool functions:"), w),
         link(main, QStringLiteral("Tessarel User Guide: Cloning a Coordinator"), web.user_guide,
              w),
         caption(QStringLiteral("The coordinators' serial command interface:"), w),
         link(main, QStringLiteral("Tessarel Serial Frame Reference"), web.frame_reference, w),
         caption(QStringLiteral("Information about Zigbee Network Processors:"), w),
         link(main, QStringLiteral("Zigbee: an overview of the standard"), web.zigbee_overview, w),
         caption(QStringLiteral("Corveth (Zigbee Page):"), w),
         link(main, QStringLiteral("Zigbee Solutions"), web.zigbee_page, w)},
        Qt::PointingHandCursor);
    w->show();
}

void software(MainWindow& main) {
    const WebAddresses web = web_addresses();
    const WindowShape shape =
        on_windows(main) ? WindowShape{450, 130, 100, 100} : WindowShape{500, 150, 100, 100};
    QWidget* w = new_help_window(main, QStringLiteral("Software"), shape);
    stack_lines(
        w,
        {caption(QStringLiteral("Qt Version: %1").arg(QString::fromLatin1(qVersion())), w),
         link(main, QStringLiteral("To install Qt, click here"), web.qt_install, w),
         caption(QStringLiteral("Qt Serial Port Version: %1")
                     .arg(QStringLiteral(QTSERIALPORT_VERSION_STR)),
                 w),
         link(main, QStringLiteral("To read the Qt Serial Port interface, click here"),
              web.serial_port_api, w),
         caption(QStringLiteral("Corveth Zigbee SDK Version: 3.4"), w),
         link(main, QStringLiteral("For the Zigbee 3.0 standard that SDK 3.4 serves, click here"),
              web.sdk_information, w)},
        Qt::ArrowCursor);
    w->show();
}

void how_to_use(MainWindow& main) {
    url_callback(main, web_addresses().user_guide);
}

void nv_index(MainWindow& main, const QString& desc_file) {
    QVector<DescriptionRow> rows;
    QString error;
    // On a read failure no window opens; the output log names the file and gives the reader's
    // error.
    if (!read_description_file(desc_file, rows, &error)) {
        main.append_line(
            QStringLiteral("Could not read %1: %2").arg(file_name_of(desc_file), error));
        return;
    }
    const WindowShape shape =
        on_windows(main) ? WindowShape{900, 490, 290, 190} : WindowShape{1000, 550, 320, 200};
    QWidget* w = new_help_window(main, QStringLiteral("NVM Index"), shape);
    // The table keeps its natural size in the window's top-left corner; rows
    // that do not fit stay out of view.
    auto* table_area = new QWidget(w);
    table_area->setAccessibleName(QStringLiteral("NVM Index table"));
    auto* table = new QGridLayout(table_area);
    table->setSpacing(0);
    table->setContentsMargins(0, 0, 0, 0);
    QFont header_font(QStringLiteral("Helvetica"), 10);
    header_font.setStyleHint(QFont::SansSerif);
    header_font.setBold(true);
    // Row 0 of the file is the header and is drawn bold; in the other rows only the description
    // column wraps, at kDescriptionWrap pixels.
    for (int i = 0; i < rows.size(); ++i) {
        const QString cells[] = {rows[i].first, rows[i].second, rows[i].description};
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QLabel(cells[column], table_area);
            cell->setTextFormat(Qt::PlainText);  // the file's text as it stands
            cell->setAccessibleName(cells[column]);
            cell->setContentsMargins(5, 5, 5, 5);
            cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (i == 0) {
                cell->setFont(header_font);
            } else if (column == 2) {
                wrap_at(cell, kDescriptionWrap);
            }
            table->addWidget(cell, i, column, Qt::AlignLeft);
        }
    }
    // table_area is in no layout, so adjustSize is what gives it its natural size inside the
    // window.
    table_area->adjustSize();
    w->show();
}

void url_callback(MainWindow& main, const QUrl& url) {
    // A page that should ship with the tool but is not on disk: the browser
    // would only show an error page.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        main.append_line(QStringLiteral("Could not find the page %1.")
                             .arg(QDir::toNativeSeparators(url.toLocalFile())));
        return;
    }
    // The browser is reached through the Services seam, and a false return is reported in the log.
    if (!main.services().open_url(url)) {
        main.append_line(
            QStringLiteral("Could not open %1 in the web browser.").arg(url.toDisplayString()));
    }
}
