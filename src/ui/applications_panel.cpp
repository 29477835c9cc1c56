#include "ui/applications_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "ui/look.h"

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
    auto* radio = new QRadioButton(text, this);
    radio->setAccessibleName(text);
    radio->setFont(choice_font(platform));
    // The buttons are not exclusive in Qt's sense: an exclusive group chooses
    // (and clicks) the button that an arrow key moves to. Here arrow keys only
    // move the focus; a click or Space chooses, and set_mode shows the choice.
    radio->setAutoExclusive(false);
    choices_.append({radio, mode});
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
        choice.radio->setChecked(choice.mode == mode);
    }
}
