#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/platform.h"

class QCheckBox;
class QLabel;
class QWidget;

// One value entry as the rest of the tool reads it: the region's name on its
// label and the text typed into its entry.
struct ValueEntry {
    QString label;
    QString text;
};

// The Writing Settings panel: the write-from-file switch, the "Uploaded"
// marker beside it, and one labelled value entry per OSAL item.
class WritingPanel : public QFrame {
    Q_OBJECT
public:
    // Builds the panel with one empty value entry per name, in order. The
    // switch starts off, the marker hidden.
    WritingPanel(Platform platform, const QStringList& value_names, QWidget* parent = nullptr);

    // The write-from-file switch. Setting it from the program runs nothing.
    bool write_from_file() const;
    void set_write_from_file(bool on);
    bool switch_enabled() const;
    void set_switch_enabled(bool enabled);

    // The uploaded marker. Hidden, it keeps its place beside the switch.
    bool marker_shown() const;
    void set_marker_shown(bool shown);
    void set_marker_enabled(bool enabled);
    // The file the marker names: "Uploaded: " and its name (cut in the middle
    // when it is too long), its whole path as the tooltip.
    void set_marker_file(const QString& path);
    QString marker_file() const;

    // The value entries in panel order.
    std::vector<ValueEntry> value_entries() const;
    // Replaces the text of entry `index` (in panel order); nothing happens
    // when there is no such entry.
    void set_value_text(int index, const QString& text);
    // Enables or disables every label and entry.
    void set_value_entries_enabled(bool enabled);

signals:
    // The user turned the switch on or off; write_from_file() is set.
    void switch_clicked(bool on);

private:
    void add_value_entry(Platform platform, const QString& name);

    QCheckBox* switch_ = nullptr;
    QLabel* marker_ = nullptr;
    // Holds the value entries: label, entry, label, entry, ... and nothing else.
    QWidget* entries_ = nullptr;
};
