#pragma once

#include <QFrame>
#include <QList>

#include "core/mode.h"
#include "core/platform.h"

class QRadioButton;

// The application choice panel: "Applications:" and one radio button per
// application.
class ApplicationsPanel : public QFrame {
    Q_OBJECT
public:
    explicit ApplicationsPanel(Platform platform, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // Shows the matching button as chosen (none for Mode::None) and runs
    // nothing.
    void set_mode(Mode mode);

signals:
    // The user clicked a choice (or pressed Space on it), also the one already
    // chosen; mode() is set. Arrow keys move the focus and choose nothing.
    // The buttons are one exclusive set, announced as radio buttons.
    void mode_clicked(Mode mode);

private:
    void add_choice(Platform platform, int row, Mode mode, const QString& text);

    struct Choice {
        QRadioButton* radio;
        Mode mode;
    };

    Mode mode_ = Mode::None;
    QList<Choice> choices_;
    // The buttons in panel order, for moving the focus between them.
    QList<QRadioButton*> radios_;
};
