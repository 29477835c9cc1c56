#include "ui/applications_panel.h"

#include <QButtonGroup>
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
    choices_ = new QButtonGroup(this);
    add_choice(platform, 1, Mode::Read, QStringLiteral("Read from existing ZC"));
    add_choice(platform, 2, Mode::Write, QStringLiteral("Write to new ZC"));
    add_choice(platform, 3, Mode::Clone, QStringLiteral("Clone Content"));
    set_mode(Mode::None);
}

void ApplicationsPanel::add_choice(Platform platform, int row, Mode mode, const QString& text) {
    auto* radio = new QRadioButton(text, this);
    radio->setAccessibleName(text);
    radio->setFont(choice_font(platform));
    choices_->addButton(radio, static_cast<int>(mode));
    static_cast<QGridLayout*>(layout())->addWidget(radio, row, 0, Qt::AlignLeft);
    radio->setContentsMargins(5, 0, 5, 0);
    // A click on the chosen button runs its command again.
    connect(radio, &QRadioButton::clicked, this, [this, mode] {
        mode_ = mode;
        emit mode_clicked(mode);
    });
}

void ApplicationsPanel::set_mode(Mode mode) {
    mode_ = mode;
    // An exclusive group cannot show no choice at all.
    choices_->setExclusive(false);
    for (QAbstractButton* radio : choices_->buttons()) {
        radio->setChecked(choices_->id(radio) == static_cast<int>(mode));
    }
    choices_->setExclusive(true);
}
