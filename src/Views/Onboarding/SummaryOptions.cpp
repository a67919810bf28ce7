/*
 * Lays out one or two check boxes and ties each to the model in both directions: a toggle calls
 * the model's setter, and the model's change signal sets the box again from the model's current
 * value.
 */
#include "Views/Onboarding/SummaryOptions.h"

#include "Stores/OnboardingModel.h"
#include "Views/Onboarding/OptionCheck.h"

#include <QHBoxLayout>

SummaryOptions::SummaryOptions(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_menuBar(new OptionCheck(QStringLiteral("Afficher dans la barre des menus"), model.showInMenuBar()))
{
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addStretch(1);
    row->addWidget(m_menuBar);
    connect(m_menuBar, &OptionCheck::toggledOn, &model, &OnboardingModel::setShowInMenuBar);
    connect(&model, &OnboardingModel::showInMenuBarChanged, m_menuBar, [this, &model] { m_menuBar->setOn(model.showInMenuBar()); });
    // Asked once, at construction. Otherwise m_login stays null, so callers of loginCheck() must
    // test it.
    if (model.offersOpenAtLogin()) {
        m_login = new OptionCheck(QStringLiteral("Ouvrir au démarrage de l'ordinateur"), model.openAtLogin());
        row->addWidget(m_login);
        connect(m_login, &OptionCheck::toggledOn, &model, &OnboardingModel::setOpenAtLogin);
        connect(&model, &OnboardingModel::openAtLoginChanged, m_login, [this, &model] { m_login->setOn(model.openAtLogin()); });
    }
    // Together with the stretch at the start, this keeps the options centred whether there is one
    // or two.
    row->addStretch(1);
}
