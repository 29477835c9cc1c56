#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

#include "core/platform.h"

class ItemList;
class ListViewport;
class SelectionList;

// The port panel: the read-port and the write-port list, each under its
// label in a small viewport of its own. Both lists hold the same ports in the
// same order.
class PortsPanel : public QFrame {
    Q_OBJECT
public:
    explicit PortsPanel(Platform platform, QWidget* parent = nullptr);

    ItemList& read_ports();
    const ItemList& read_ports() const;
    ItemList& write_ports();
    const ItemList& write_ports() const;

    // Appends each port display name to the read-port list and then to the
    // write-port list (a disabled list ignores it).
    void add_ports(const QStringList& names);

    // Returns both lists' views to their first item.
    void scroll_to_top();

private:
    SelectionList* add_port_list(Platform platform, int row, const QString& name);

    SelectionList* read_ports_ = nullptr;
    SelectionList* write_ports_ = nullptr;
    QList<ListViewport*> views_;
};
