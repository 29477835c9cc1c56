#include "ui/applications_panel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include "ui/look.h"

namespace {

// A choice of the panel. The choices make one exclusive set, so that screen
// readers announce them as radio buttons, but an arrow key only moves the
// focus to the previous or next choice; it never chooses (Qt's exclusive
// buttons click the button the focus moves to). A click or Space chooses.
class ChoiceButton : public QRadioButton {
public:
    ChoiceButton(const QString& text, QList<QRadioButton*>& choices, QWidget* parent)
        : QRadioButton(text, parent), choices_(choices) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        int step = 0;
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                step = -1;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                step = 1;
                break;
            default:
                QRadioButton::keyPressEvent(event);
                return;
        }
        const int next = static_cast<int>(choices_.indexOf(this)) + step;
        if (next >= 0 && next < choices_.size()) {
            choices_.at(next)->setFocus(Qt::OtherFocusReason);
        }
        event->accept();
    }

private:
    QList<QRadioButton*>& choices_;
};

}  // namespace

ApplicationsPanel::ApplicationsPanel(Platform platform, QWidget* parent) : QFrame(parent) {
    QGridLayout* layout = dress_panel(this, QStringLiteral("applications_panel"),
                                      QStringLiteral("Applications panel"));
    if (platform == Platform::MacOS) {
        setFixedSize(175, 105);
    }
    auto* heading = new QLabel(QStringLiteral("Applications:"), this);
    heading->setFont(title_font(platform));
    heading->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(heading, 0, 0, Qt::AlignLeft);
    add_choice(platform, 1, Mode::Read, QStringLiteral("Read from existing ZC"));
    add_choice(platform, 2, Mode::Write, QStringLiteral("Write to new ZC"));
    add_choice(platform, 3, Mode::Clone, QStringLiteral("Clone Content"));
    set_mode(Mode::None);
}

void ApplicationsPanel::add_choice(Platform platform, int row, Mode mode, const QString& text) {
    auto* radio = new ChoiceButton(text, radios_, this);
    radio->setAccessibleName(text);
    radio->setFont(choice_font(platform));
    choices_.append({radio, mode});
    radios_.append(radio);
    static_cast<QGridLayout*>(layout())->addWidget(radio, row, 0, Qt::AlignLeft);
    radio->setContentsMargins(5, 0, 5, 0);
    // A click on the chosen button runs its command again.
    connect(radio, &QRadioButton::clicked, this, [this, mode] {
        set_mode(mode);
        emit mode_clicked(mode);
    });
}

void ApplicationsPanel::set_mode(Mode mode) {
    mode_ = mode;
    for (const Choice& choice : choices_) {
        if (choice.mode == mode) {
            choice.radio->setChecked(true);  // the others go off with it
        } else if (mode == Mode::None && choice.radio->isChecked()) {
            // An exclusive set keeps its checked button checked: it lets go
            // only while it is not exclusive.
            choice.radio->setAutoExclusive(false);
            choice.radio->setChecked(false);
            choice.radio->setAutoExclusive(true);
        }
    }
}
