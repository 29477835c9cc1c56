#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/applications_panel.h"
#include "ui/mode_setup.h"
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

TEST_F(WindowTest, ALogLineTooWideForTheLogCanBeScrolledTo) {
    start();
    auto* log = named<QListWidget>("Output Log");
    auto* panel = named<QFrame>("Output panel");
    // The log lies wholly inside its panel.
    EXPECT_TRUE(panel->rect().contains(QRect(log->mapTo(panel, QPoint(0, 0)), log->size())));
    EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);

    const QString wide = QString(
                             "No devices detected. Please connect devices and go to Tools -> "
                             "Scan for Devices. ")
                             .repeated(2);
    for (int i = 0; i < 8; ++i) {
        win().append_line(i == 7 ? wide : QStringLiteral("line %1").arg(i));
    }
    settle();
    QScrollBar* sideways = log->horizontalScrollBar();
    EXPECT_TRUE(sideways->isVisible());
    ASSERT_GT(sideways->maximum(), 0);
    // Scrolled to the right, the end of the line shows.
    sideways->setValue(sideways->maximum());
    const QRect last = log->visualItemRect(log->item(log->count() - 1));
    EXPECT_LE(log->fontMetrics().horizontalAdvance(wide), last.width());
    EXPECT_LE(last.right(), log->viewport()->width() + 1);
    // Six lines stay visible above the scroll bar, the last one among them.
    EXPECT_GE(log->viewport()->height(), 6 * log->visualItemRect(log->item(0)).height());
    EXPECT_GE(last.top(), 0);
    EXPECT_LT(last.bottom(), log->viewport()->height());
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
