/*
 * Lays out the port panel as two labelled single-selection lists, each inside its own fixed-size
 * viewport, and keeps the viewports so scroll_to_top reaches both. add_ports fills both lists
 * together, and callers reach the lists only through the ItemList interface.
 */
#include "ui/ports_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>

#include "ui/list_viewport.h"
#include "ui/look.h"
#include "ui/selection_list.h"

PortsPanel::PortsPanel(Platform platform, QWidget* parent) : QFrame(parent) {
    QGridLayout* layout =
        dress_panel(this, QStringLiteral("ports_panel"), QStringLiteral("Ports panel"));
    if (platform == Platform::MacOS) {
        setFixedSize(175, 250);
    }
    layout->setSpacing(5);
    // The read list's label sits on grid row 5 and the write list's on row 10. Each viewport takes
    // the three rows below its label and spans two columns.
    read_ports_ = add_port_list(platform, 5, QStringLiteral("Read Port"));
    write_ports_ = add_port_list(platform, 10, QStringLiteral("Write Port"));
}

// A port list shown through a 130 x 64 viewport with its own scroll bar.
SelectionList* PortsPanel::add_port_list(Platform platform, int row, const QString& name) {
    auto* layout = static_cast<QGridLayout*>(this->layout());
    auto* label = new QLabel(name, this);
    label->setFont(title_font(platform));
    layout->addWidget(label, row, 0, Qt::AlignLeft);

    // A new list starts enabled, so add_ports can fill it before the caller disables it.
    auto* list = new SelectionList(SelectionList::Mode::Single);
    list->setAccessibleName(name);
    if (platform == Platform::MacOS) {
        list->setFont(small_font());
    }
    list->setFixedWidth(chars_wide(list, 30));

    auto* view = new ListViewport(list, QSize(130, 64), this);
    view->setAccessibleName(name + QStringLiteral(" viewport"));
    view->verticalScrollBar()->setAccessibleName(name + QStringLiteral(" scroll bar"));
    layout->addWidget(view, row + 1, 0, 3, 2, Qt::AlignLeft);
    views_.append(view);
    return list;
}

void PortsPanel::scroll_to_top() {
    for (ListViewport* view : views_) {
        view->scroll_to_top();
    }
}

ItemList& PortsPanel::read_ports() {
    return *read_ports_;
}

const ItemList& PortsPanel::read_ports() const {
    return *read_ports_;
}

ItemList& PortsPanel::write_ports() {
    return *write_ports_;
}

const ItemList& PortsPanel::write_ports() const {
    return *write_ports_;
}

void PortsPanel::add_ports(const QStringList& names) {
    for (const QString& name : names) {
        // Each name goes to both lists in the same step, which keeps their rows matching index for
        // index.
        read_ports_->insert_item(name);
        write_ports_->insert_item(name);
    }
}
