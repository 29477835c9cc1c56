#include <QAbstractScrollArea>
#include <QAccessible>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/applications_panel.h"
#include "ui/mode_setup.h"
#include "ui/output_panel.h"
#include "window_fixture.h"

namespace {

const QStringList kPanels = {"Applications panel", "Ports panel", "Reading Settings panel",
                             "Writing Settings panel", "Output panel"};

// Turns the mouse wheel over `widget` by `notches` steps (negative: down).
// Returns whether `widget` used the turns; the platform passes a turn that a
// widget does not use on to its parent.
bool turn_wheel(QWidget* widget, int notches) {
    const QPointF at(widget->width() / 2.0, 10);
    bool used = false;
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        used = used || wheel.isAccepted();
    }
    return used;
}

// Lets the output log catch up with the lines appended: its scroll bar takes
// them in at the next turn of the event loop and shows at the one after.
void let_log_catch_up() {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents();
    }
}

// A region configuration file with `count` OSAL items.
QByteArray many_regions(int count) {
    QByteArray regions = "NV Region : Item ID : Sys ID : Sub ID : Entries\n";
    for (int i = 0; i < count; ++i) {
        regions += QStringLiteral("region_with_a_long_name_%1 : 0x%2\n")
                       .arg(i)
                       .arg(i + 1, 4, 16, QChar('0'))
                       .toLatin1();
    }
    return regions;
}

// Where item `row` of `list` stands in the viewport that shows the list.
QRect item_in_view(SelectionList* list, QScrollArea* view, int row) {
    const QRect in_list = list->visualItemRect(list->item(row));
    return QRect(list->viewport()->mapTo(view->viewport(), in_list.topLeft()), in_list.size());
}

// The part of the bar's track that its handle covers, as drawn: the run of
// pixels down the bar's middle clearly darker than the lightest of the track.
// Rows are counted from the top of the track, below the up-arrow button.
std::pair<int, int> handle_as_drawn(QScrollBar* bar) {
    const QImage image = bar->grab().toImage();
    const int button = bar->width();  // the arrow buttons are square
    const int x = image.width() / 2;
    int lightest = 0;
    for (int y = button; y < image.height() - button; ++y) {
        lightest = std::max(lightest, image.pixelColor(x, y).lightness());
    }
    int first = -1;
    int last = -1;
    for (int y = button; y < image.height() - button; ++y) {
        if (image.pixelColor(x, y).lightness() < lightest - 40) {
            last = y - button;
            first = first < 0 ? last : first;
        }
    }
    return {first, last};
}

}  // namespace

TEST_F(WindowTest, NoPanelCoversAnotherAndTheWindowCannotBeMaximised) {
    for (Platform platform : {Platform::Linux, Platform::MacOS}) {
        SCOPED_TRACE(platform == Platform::MacOS ? "macOS" : "other");
        ports = {"sim-source", "sim-target"};
        start(platform);
        const QRect area = win().centralWidget()->rect();
        std::vector<std::pair<QString, QRect>> places;
        for (const QString& name : kPanels) {
            places.emplace_back(name, named<QFrame>(name)->geometry());
        }
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(area.contains(places[i].second)) << places[i].first.toStdString();
            for (size_t j = i + 1; j < places.size(); ++j) {
                EXPECT_FALSE(places[i].second.intersects(places[j].second))
                    << places[i].first.toStdString() << " and " << places[j].first.toStdString();
            }
        }
        // The output panel stands below Reading Settings and ends no lower
        // than Writing Settings.
        const QRect output = named<QFrame>("Output panel")->geometry();
        EXPECT_GT(output.top(), named<QFrame>("Reading Settings panel")->geometry().bottom());
        EXPECT_LE(output.bottom(), named<QFrame>("Writing Settings panel")->geometry().bottom());

        const Qt::WindowFlags flags = win().windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        app.reset();
    }
}

TEST_F(WindowTest, ALongLogLineShowsWholeWrappedInsideThePanel) {
    start();
    auto* log = named<LogView>("Output Log");
    auto* panel = named<QFrame>("Output panel");
    // The log lies wholly inside its panel.
    const QRect place(log->mapTo(panel, QPoint(0, 0)), log->size());
    EXPECT_TRUE(panel->rect().contains(place));

    const QString hint =
        "Could not open the region file; Check the lines above and run the check again before "
        "you press [Start Process] once more, or go to Tools -> Configure Content.";
    const QStringList lines = {
        "short line",
        hint,
        QString(300, 'x'),  // one word wider than the log
        "Saved the settings in /home/someone/" + QString(120, 'd') + "/settings.txt.",
        QString("a  b   ").repeated(40),  // runs of blanks
        QString::fromUtf8("Gr\u00fc\u00dfe \u0645\u0631\u062d\u0628\u0627 ").repeated(12),
    };
    for (const QString& line : lines) {
        win().append_line(line);
    }
    settle();
    const int width = log->viewport()->width();
    for (int k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k].left(30).toStdString());
        const int i = kWelcome.size() + k;
        EXPECT_EQ(win().line(i), lines[k]);
        const QList<LogView::Row> rows = log->rows_of(i);
        ASSERT_FALSE(rows.isEmpty());
        QString joined;
        for (int r = 0; r < rows.size(); ++r) {
            joined += rows[r].text;
            EXPECT_GE(rows[r].place.left(), 0);
            EXPECT_LE(rows[r].place.right(), width) << "row " << r << " past the right edge";
            if (r > 0) {
                EXPECT_GT(rows[r].place.left(), rows[0].place.left()) << "continuation indented";
                EXPECT_EQ(rows[r].place.top(), rows[r - 1].place.bottom());
            }
        }
        EXPECT_EQ(joined, lines[k]) << "every character shown, once";
        EXPECT_EQ(rows.size() > 1, k > 0) << "only the short line fits in one row";
    }
    // Drawn, the log leaves the strip right of its rows blank.
    QImage image(log->viewport()->size(), QImage::Format_RGB32);
    log->viewport()->render(&image);
    const QColor blank = image.pixelColor(width - 1, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = width - 2; x < width; ++x) {
            ASSERT_EQ(image.pixelColor(x, y), blank) << x << "," << y;
        }
    }
}

TEST_F(WindowTest, TheLogScrollsWhenItHoldsMoreThanItShowsAndFollowsItsEndUnlessScrolledUp) {
    start();
    auto* log = named<LogView>("Output Log");
    QScrollBar* bar = log->verticalScrollBar();
    EXPECT_FALSE(bar->isVisible()) << "three lines fit";
    EXPECT_EQ(log->first_line_in_view(), 0);

    int n = kWelcome.size();
    while (n <= log->rows_in_view()) {
        win().append_line(QStringLiteral("line %1").arg(n++));
    }
    let_log_catch_up();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(log->last_line_in_view(), n - 1) << "the last line in view";
    EXPECT_GT(log->first_line_in_view(), 0);

    // Scrolled up by the user, the view stays where it is as lines come...
    turn_wheel(log->viewport(), 1);
    const int first = log->first_line_in_view();
    ASSERT_LT(bar->value(), bar->maximum());
    for (int i = 0; i < 20; ++i) {
        win().append_line(QStringLiteral("line %1").arg(n++));
    }
    let_log_catch_up();
    EXPECT_EQ(log->first_line_in_view(), first);
    EXPECT_LT(log->last_line_in_view(), n - 1);

    // ...and follows again once they are back at the bottom.
    turn_wheel(log->viewport(), -40);
    ASSERT_EQ(bar->value(), bar->maximum());
    win().append_line("the last line");
    let_log_catch_up();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(log->last_line_in_view(), n);

    // A line that is too long to be read in the log is shown cut, kept whole.
    const QString huge = QString("0123456789").repeated(1000);
    win().append_line(huge);
    EXPECT_EQ(win().line(n + 1), huge);
    QString shown;
    for (const LogView::Row& row : log->rows_of(n + 1)) {
        shown += row.text;
    }
    EXPECT_EQ(shown, huge.left(LogView::kShownLength) + QChar(0x2026));
    EXPECT_EQ(log->last_line_in_view(), n + 1);
}

TEST_F(WindowTest, AppendingToTheLogCostsTheSameHoweverMuchItHolds) {
    start();
    // 100,000 lines in ten rounds: the last round costs about what the
    // first did. (A log that does more work the more it holds soon takes
    // three times as long a round, or 20 seconds in all, and is stopped.)
    QElapsedTimer clock;
    QElapsedTimer total;
    total.start();
    qint64 first = 0;
    int appended = 0;
    for (int round = 0; round < 10; ++round) {
        clock.start();
        for (int i = 0; i < 10'000; ++i) {
            win().append_line(QStringLiteral("Success: Data Read for region_%1").arg(appended++));
            if (i % 1000 == 0) {
                ASSERT_LT(total.elapsed(), 20'000) << appended << " lines took 20 s";
            }
        }
        const qint64 took = clock.elapsed();
        if (round == 0) {
            first = took;
        } else {
            ASSERT_LE(took, 3 * first + 50)
                << "round " << round << ": " << took << " ms, the first " << first << " ms";
        }
    }
    settle();
    EXPECT_EQ(win().line_count(), kWelcome.size() + 100'000);
    EXPECT_EQ(win().line(kWelcome.size() + 99'999), "Success: Data Read for region_99999");
    clock.start();
    named<LogView>("Output Log")->viewport()->repaint();
    EXPECT_LT(clock.elapsed(), 200) << "drawing lays out only the lines in view";
}

TEST_F(WindowTest, AnArrowKeyOnTheChoiceMovesOnlyTheFocus) {
    ports = {"sim-source", "sim-target"};
    start();
    win().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win()));
    choose_mode("Clone Content");
    click_item(named<SelectionList>("Read Port"), 0);
    const QStringList hints = win().log_lines();

    for (const char* name : {"Read from existing ZC", "Write to new ZC", "Clone Content"}) {
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
            auto* radio = named<QRadioButton>(name);
            radio->setFocus();
            QTest::keyClick(radio, key);
            EXPECT_EQ(win().applications().mode(), Mode::Clone) << name;
            EXPECT_TRUE(named<QRadioButton>("Clone Content")->isChecked()) << name;
            EXPECT_FALSE(named<QRadioButton>("Read from existing ZC")->isChecked()) << name;
            EXPECT_FALSE(named<QRadioButton>("Write to new ZC")->isChecked()) << name;
        }
    }
    EXPECT_EQ(win().log_lines(), hints);
    EXPECT_EQ(named<SelectionList>("Read Port")->selected_indices(), (QList<int>{0}));

    // Space on the focused button chooses it, like a click.
    auto* write = named<QRadioButton>("Write to new ZC");
    write->setFocus();
    QTest::keyClick(write, Qt::Key_Space);
    EXPECT_EQ(win().applications().mode(), Mode::Write);
    EXPECT_TRUE(write->isChecked());
    EXPECT_FALSE(named<QRadioButton>("Clone Content")->isChecked());
    EXPECT_TRUE(named<SelectionList>("Read Port")->selected_indices().isEmpty());
    EXPECT_EQ(win().log_lines().first(),
              "* If this is the first time writing to a new ZC then start the network before");
}

TEST_F(WindowTest, TabIntoAListKeepsItsViewWhereItWas) {
    // Lists longer than their viewports, with names wider than them.
    write_file("config_nv_regions.txt", many_regions(40));
    for (int i = 0; i < 12; ++i) {
        ports.append(QStringLiteral("sim-coordinator-%1").arg(i));
    }
    start();
    win().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win()));
    choose_mode("Clone Content");
    auto* clone = named<QRadioButton>("Clone Content");
    clone->setFocus();
    QStringList reached;
    for (int i = 0; i < 12 && reached.size() < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* list = qobject_cast<SelectionList*>(QApplication::focusWidget())) {
            reached.append(list->accessibleName());
            auto* view = named<QScrollArea>(list->accessibleName() + " viewport");
            // Neither moved sideways nor down.
            EXPECT_EQ(list->mapTo(view->viewport(), QPoint(0, 0)), QPoint(0, 0))
                << list->accessibleName().toStdString();
            EXPECT_GT(list->height(), view->viewport()->height());
            EXPECT_GT(list->width(), view->viewport()->width());
        }
    }
    EXPECT_EQ(reached, (QStringList{"Read Port", "Write Port", "Reading Settings"}));
}

TEST_F(WindowTest, TheWheelStopsAtTheLastItemAndRebuiltListsStartAtTheTop) {
    write_file("config_nv_regions.txt", many_regions(40));
    ports = {"sim-source", "sim-target"};
    start();
    choose_mode("Clone Content");

    // The lists leave the wheel to their viewports, which scroll no further
    // than their last item: a short list does not move at all...
    auto* read_ports = named<SelectionList>("Read Port");
    auto* read_view = named<QScrollArea>("Read Port viewport");
    EXPECT_FALSE(turn_wheel(read_ports->viewport(), -10));
    turn_wheel(read_view->viewport(), -10);
    EXPECT_EQ(read_view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(item_in_view(read_ports, read_view, 0).top(), 0);

    // ...and a long one stops with its last item as the lowest line.
    auto* region_list = named<SelectionList>("Reading Settings");
    auto* region_view = named<QScrollArea>("Reading Settings viewport");
    EXPECT_FALSE(turn_wheel(region_list->viewport(), -100));
    turn_wheel(region_view->viewport(), -100);
    EXPECT_GT(region_view->verticalScrollBar()->value(), 0);
    const QRect last = item_in_view(region_list, region_view, region_list->count() - 1);
    EXPECT_EQ(last.bottom(), region_view->viewport()->height() - 1);

    // A rebuilt region list starts at its top.
    choose_mode("Read from existing ZC");
    EXPECT_EQ(region_view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(item_in_view(region_list, region_view, 0).top(), 0);
    app.reset();

    // So do port lists after Clear/Refresh, which keeps their items.
    ports.clear();
    for (int i = 0; i < 12; ++i) {
        ports.append(QStringLiteral("sim-%1").arg(i));
    }
    start();
    choose_mode("Clone Content");
    for (const char* name : {"Read Port viewport", "Write Port viewport"}) {
        QScrollBar* bar = named<QScrollArea>(name)->verticalScrollBar();
        bar->setValue(bar->maximum());
        EXPECT_GT(bar->value(), 0) << name;
    }
    erase(win(), workspace());
    for (const char* name : {"Read Port viewport", "Write Port viewport"}) {
        EXPECT_EQ(named<QScrollArea>(name)->verticalScrollBar()->value(), 0) << name;
    }
}

TEST_F(WindowTest, ValueEntriesStandWholeInTheirViewport) {
    for (Platform platform : {Platform::Linux, Platform::MacOS}) {
        SCOPED_TRACE(platform == Platform::MacOS ? "macOS" : "other");
        start(platform);
        QWidget* viewport = named<QScrollArea>("Writing Settings viewport")->viewport();
        const auto entries = entry_widgets();
        ASSERT_FALSE(entries.empty());
        for (const auto& [label, entry] : entries) {
            const QRect place(entry->mapTo(viewport, QPoint(0, 0)), entry->size());
            EXPECT_EQ(place.left(), 5) << label->text().toStdString();
            EXPECT_LE(place.right() + 1 + 5, viewport->width()) << label->text().toStdString();
        }
        app.reset();
    }
}

TEST_F(WindowTest, NamesFromTheFileShowAsPlainText) {
    write_file("config_nv_regions.txt",
               "NV Region : Item ID : Sys ID : Sub ID : Entries\n"
               "<b>x</b>* : 0x0021\n"
               "<i>y</i> : 0x0002 : 0x01 : 0x0000 : 3\n");
    ports = {"sim-source"};
    start();
    const QStringList expected{"All Regions", "<b>x</b>", "<i>y</i>"};
    EXPECT_EQ(named<SelectionList>("Reading Settings")->item_texts(), expected);
    const auto entries = entry_widgets();
    ASSERT_EQ(entries.size(), 1u);
    QLabel* label = entries.front().first;
    EXPECT_EQ(label->text(), "<b>x</b>");
    // Drawn as markup, the label would only be as wide as a bold "x".
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance("<b>x</b>"));

    choose_mode("Clone Content");
    EXPECT_EQ(named<SelectionList>("Reading Settings")->item_texts(), expected);
    EXPECT_EQ(named<SelectionList>("Reading Settings")->selected_indices(), (QList<int>{1}));
}

TEST_F(WindowTest, AByteOrderMarkIsNoPartOfTheFirstRegionName) {
    write_file("config_nv_regions.txt",
               "\xEF\xBB\xBF"
               "A* : 0x0021\nB : 0x0042\n");
    ports = {"sim-source"};
    start();
    const QStringList expected{"All Regions", "A", "B"};
    EXPECT_EQ(named<SelectionList>("Reading Settings")->item_texts(), expected);
    EXPECT_EQ(entry_widgets().front().first->text(), "A");
    // The header went in after the mark.
    EXPECT_TRUE(read_file("config_nv_regions.txt").startsWith("\xEF\xBB\xBFNV Region:"));
    choose_mode("Clone Content");
    EXPECT_EQ(named<SelectionList>("Reading Settings")->item_texts(), expected);
    EXPECT_EQ(named<SelectionList>("Reading Settings")->selected_indices(), (QList<int>{1}));
}

TEST_F(WindowTest, EveryScrollBarHandleShowsWhereItsViewIs) {
    write_file("config_nv_regions.txt", many_regions(40));
    for (int i = 0; i < 12; ++i) {
        ports.append(QStringLiteral("sim-%1").arg(i));
    }
    start();
    const QStringList views = {"Writing Settings viewport", "Reading Settings viewport",
                               "Read Port viewport", "Write Port viewport"};
    for (const QString& mode : {QString(), QString("Read from existing ZC"),
                                QString("Write to new ZC"), QString("Clone Content")}) {
        if (!mode.isEmpty()) {
            choose_mode(mode);
        }
        for (const QString& name : views) {
            SCOPED_TRACE((mode + " / " + name).toStdString());
            QScrollBar* bar = named<QScrollArea>(name)->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0);
            EXPECT_EQ(bar->value(), 0);
            const auto [top, bottom] = handle_as_drawn(bar);
            EXPECT_GE(top, 0) << "no handle to be seen";
            EXPECT_LE(top, 2) << "at the top of the track";
            EXPECT_GT(bottom - top, 10);
            EXPECT_LT(bottom, bar->height() - 3 * bar->width()) << "not the whole track";
        }
    }
    // The wheel moves the view and the handle with it.
    auto* writing = named<QScrollArea>("Writing Settings viewport");
    turn_wheel(writing->viewport(), -3);
    QScrollBar* bar = writing->verticalScrollBar();
    EXPECT_GT(bar->value(), 0);
    EXPECT_GT(handle_as_drawn(bar).first, 2);
    turn_wheel(writing->viewport(), -100);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(handle_as_drawn(bar).second, bar->height() - 2 * bar->width() - 2);
}

TEST_F(WindowTest, ScreenReadersHearTheModeChoicesAsRadioButtons) {
    ports = {"sim-source", "sim-target"};
    start();
    const QStringList names = {"Read from existing ZC", "Write to new ZC", "Clone Content"};
    const auto check = [&](const QString& chosen) {
        for (const QString& name : names) {
            SCOPED_TRACE((chosen + " / " + name).toStdString());
            QAccessibleInterface* radio =
                QAccessible::queryAccessibleInterface(named<QRadioButton>(name));
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->role(), QAccessible::RadioButton);
            EXPECT_EQ(radio->text(QAccessible::Name), name);
            EXPECT_EQ(radio->state().checked, name == chosen);
        }
    };
    check("");
    choose_mode("Write to new ZC");
    check("Write to new ZC");
    // Clicking the chosen one keeps it chosen and runs its command again.
    win().append_line("marker");
    choose_mode("Write to new ZC");
    check("Write to new ZC");
    EXPECT_FALSE(win().log_lines().contains("marker"));
    choose_mode("Clone Content");
    check("Clone Content");
    // Clear/Refresh chooses none, and they are radio buttons still.
    QAction* refresh = menu_entry(menu("File"), "Clear/Refresh");
    ASSERT_NE(refresh, nullptr);
    refresh->trigger();
    check("");
    EXPECT_EQ(win().applications().mode(), Mode::None);
}
