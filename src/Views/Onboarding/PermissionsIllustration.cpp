/*
 * Shows the disk and notification permissions as two staggered cards that follow the model. The
 * constructor sets up two lasting rows, and rebuild() fills them with new cards, at first and
 * again whenever either permission changes in the model. Being shown asks the model to check the
 * disk access, and a change it signals comes back through rebuild(). The cards' buttons call the
 * model directly.
 */
#include "Views/Onboarding/PermissionsIllustration.h"

#include "Stores/OnboardingModel.h"
#include "Design/OnboardingPalette.h"
#include "Design/Theme.h"
#include "Views/Onboarding/PermissionCard.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

PermissionsIllustration::PermissionsIllustration(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addStretch(1);
    m_diskRow = new QHBoxLayout;
    m_notificationsRow = new QHBoxLayout;
    // Two equal stretches centre whatever is inserted between them at index 1.
    for (QHBoxLayout* row : {m_diskRow, m_notificationsRow}) {
        row->setSpacing(0);
        row->addStretch(1);
        row->addStretch(1);
        column->addLayout(row);
    }
    // The opposite margins shift the centred cards apart. In rows 704 wide, cards of 446 start at
    // (704 - 24 - 446) / 2 = 117 and at 24 + 117 = 141.
    m_diskRow->setContentsMargins(0, 0, 24, 0);
    m_notificationsRow->setContentsMargins(24, 0, 0, 0);
    column->addStretch(1);
    rebuild();
    connect(&model, &OnboardingModel::diskAccessChanged, this, &PermissionsIllustration::rebuild);
    connect(&model, &OnboardingModel::notificationsAllowedChanged, this, &PermissionsIllustration::rebuild);
}

void PermissionsIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window returns;
    // only a show made by the program itself starts the check.
    if (!event->spontaneous())
        m_model.checkDiskAccess();
}

// Replaces both cards, as a card reads its granted state only when it is built. Deleting a card
// also takes it out of its row, so index 1 lies between the two stretches again for the new one.
void PermissionsIllustration::rebuild()
{
    delete m_disk;
    delete m_notifications;
    // The actions capture this pointer to the model, so the model has to outlive the cards.
    OnboardingModel* model = &m_model;
    m_disk = new PermissionCard({QStringLiteral("internaldrive"),
                                 {OnboardingPalette::diskIconStart, OnboardingPalette::diskIconEnd},
                                 Theme::lavenderInk,
                                 QStringLiteral("Accès complet au disque"),
                                 QStringLiteral("Pour trouver les fichiers inutiles qui encombrent le disque."),
                                 {QStringLiteral("Rien n'est supprimé sans votre accord"), QStringLiteral("Aucun document ouvert")},
                                 OnboardingPalette::diskCardFill,
                                 m_model.diskAccess(),
                                 [model] { model->setStep(OnboardingModel::Step::guide); }});
    m_notifications = new PermissionCard({QStringLiteral("bell"),
                                          {OnboardingPalette::bellIconStart, OnboardingPalette::bellIconEnd},
                                          OnboardingPalette::bellInk,
                                          QStringLiteral("Notifications"),
                                          QStringLiteral("Pour vous prévenir dès qu'une app ralentit votre ordinateur."),
                                          {QStringLiteral("Alertes discrètes"), QStringLiteral("Désactivables à tout moment")},
                                          OnboardingPalette::bellCardFill,
                                          m_model.notificationsAllowed(),
                                          [model] { model->requestNotifications(); }});
    // Staggered: each 470 pt row keeps 24 pt on the trailing side of the first card and on the leading
    // side of the second.
    m_disk->setFixedWidth(cardWidth - 24);
    m_notifications->setFixedWidth(cardWidth - 24);
    m_diskRow->insertWidget(1, m_disk);
    m_notificationsRow->insertWidget(1, m_notifications);
}
