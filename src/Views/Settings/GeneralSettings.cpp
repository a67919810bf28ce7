/*
 * Builds a settings tab of option cards and keeps its controls in step with the stored preferences
 * and with the login and notification state read from the system. The constructor makes the
 * controls first, then the cards that take them, then the rows, and wires the change signals last.
 * A click writes its value out, and the preferences' change signals lead back to refresh(), which
 * rewrites the controls from the stored state. The login status and the notification permission
 * have no such signal here: they are kept in members, read again on show, and followed by a
 * refresh() of their own.
 */
#include "Views/Settings/GeneralSettings.h"

#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Design/Overhang.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "Views/Settings/CardRow.h"
#include "Views/Settings/SettingCard.h"
#include "Views/Settings/SettingNotice.h"
#include "Views/Settings/SettingsText.h"

#include <QGraphicsOpacityEffect>
#include <QShowEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The two details of the first card. makeCards() picks one for the first display and refresh()
// picks again after a change, so both places must use the same pair.
const QString menuBarOn = QStringLiteral("Un coup d'œil suffit pour savoir si tout va bien.");
const QString menuBarOff = QStringLiteral("Sorvel reste accessible depuis son lanceur, parmi vos applications.");

// The extra content under a card's texts: a band, 12 pt below them.
QWidget* bandHolder(SettingNotice* notice)
{
    // The 12 pt gap belongs to the holder, so hiding the holder takes the gap away with the band.
    // The layout makes the holder the notice's parent, which is why refresh() and the notice
    // accessors go through parentWidget().
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 12, 0, 0);
    column->addWidget(notice);
    return holder;
}

// Listens to clicked, which Qt does not emit when code calls setChecked(), so that `write` answers
// the user's action. `owner` is the connection's context: once it is destroyed, `write` is no
// longer called.
SorvelSwitch* makeSwitch(const QString& title, bool on, QWidget* owner, std::function<void(bool)> write)
{
    auto* control = new SorvelSwitch(title, on);
    QObject::connect(control, &QAbstractButton::clicked, owner, [write = std::move(write)](bool value) { write(value); });
    return control;
}

} // namespace

// The needs are copied, but their preferences member is a reference, so the Preferences object
// must outlive the tab.
GeneralSettings::GeneralSettings(const Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    // The cards' shadows fall past the tab's edges.
    setProperty(Overhang::passThrough, true);
    // The order of these calls matters. The login switch and its card read m_loginStatus, the
    // cards take pointers that the three makers set, and followPreferences() ends with a refresh()
    // that touches every control.
    readLoginStatus();
    makeSwitches();
    makeNotices();
    makeSensitivityChoice();
    makeCards();
    layOutRows();
    followPreferences();
}

void GeneralSettings::makeSwitches()
{
    // Capturing this reference by reference binds the lambdas to the Preferences object itself,
    // not to the local name, so they stay valid after the method returns.
    Preferences& p = m_stores.preferences;
    m_menuBar = makeSwitch(QStringLiteral("Afficher Sorvel dans la barre des menus"), p.showMenuBarIcon(), this,
                           [&p](bool on) { p.setShowMenuBarIcon(on); });
    m_cpu = makeSwitch(QStringLiteral("Afficher la charge du processeur"), p.showCPUInMenuBar(), this,
                       [&p](bool on) { p.setShowCPUInMenuBar(on); });
    m_alerts = makeSwitch(QStringLiteral("Me prévenir quand une app ralentit l'ordinateur"), p.alertsEnabled(), this,
                          [&p](bool on) { p.setAlertsEnabled(on); });
    m_login = makeSwitch(QStringLiteral("Ouvrir Sorvel au démarrage de l'ordinateur"), loginSwitchOn(m_loginStatus), this,
                         [this](bool on) {
                             // The switch shows what the system answers, a refusal included.
                             if (m_stores.loginItem)
                                 m_loginStatus = m_stores.loginItem->set(on);
                             // No preference signal announces a login change, hence the direct
                             // call. If set(true) answers requiresApproval, the switch stays on
                             // and the approval band appears; if it answers unsupported, the
                             // switch goes back off and is disabled.
                             refresh();
                         });
    m_pause = makeSwitch(QStringLiteral("Mettre en pause les tâches de fond"), p.autoPauseBackgroundTasks(), this,
                         [&p](bool on) { p.setAutoPauseBackgroundTasks(on); });
    m_throttle = makeSwitch(QStringLiteral("Mettre au ralenti les apps en arrière-plan"), p.autoThrottleApps(), this,
                            [&p](bool on) { p.setAutoThrottleApps(on); });
    m_video = makeSwitch(QStringLiteral("Mode visio"), p.videoCallMode(), this,
                         [&p](bool on) { p.setVideoCallMode(on); });
}

void GeneralSettings::makeNotices()
{
    m_notificationNotice = new SettingNotice(
        QStringLiteral("Les notifications de Sorvel sont coupées dans Paramètres."), QStringLiteral("Ouvrir"),
        [this] {
            // The callback may be left empty in Needs, and calling an empty std::function throws,
            // so it is tested at the click.
            if (m_stores.openNotificationSettings)
                m_stores.openNotificationSettings();
        });
    m_approvalNotice = new SettingNotice(QStringLiteral("Le système demande votre accord dans Paramètres."),
                                         QStringLiteral("Ouvrir"), [this] {
                                             if (m_stores.openLoginItemsSettings)
                                                 m_stores.openLoginItemsSettings();
                                         });
}

// The sensitivity choice: the pills, then the line of the chosen value.
void GeneralSettings::makeSensitivityChoice()
{
    Preferences& p = m_stores.preferences;
    // One container for the pills and their line, so that refresh() can disable and dim both
    // together.
    m_choice = new QWidget;
    auto* choice = new QVBoxLayout(m_choice);
    choice->setContentsMargins(0, 12, 0, 0);
    choice->setSpacing(10);
    // The enum's number serves directly as the pill index, so the labels must stay in the order of
    // the enum's values and of allAlertSensitivities, which turns an index back into a value
    // below.
    m_sensitivity = new SegmentedPills({QStringLiteral("Discrète"), QStringLiteral("Normale"), QStringLiteral("Attentive")},
                                       int(p.alertSensitivity()),
                                       SegmentedPillsStyle{SegmentedPillsStyle::Kind::segments, 32, 13.5, true, std::nullopt});
    connect(m_sensitivity, &SegmentedPills::selectionChanged, this, [&p](int index) {
        p.setAlertSensitivity(allAlertSensitivities.at(size_t(index)));
    });
    choice->addWidget(m_sensitivity);
    m_sensitivityLine = SettingsText::label(sensitivityLine(p.alertSensitivity()), 14, Theme::inkSecondary);
    choice->addWidget(m_sensitivityLine);
    // The widget takes ownership of the effect. Its opacity and whether it is active are left to
    // refresh().
    m_choiceOpacity = new QGraphicsOpacityEffect(m_choice);
    m_choice->setGraphicsEffect(m_choiceOpacity);
}

void GeneralSettings::makeCards()
{
    const Preferences& p = m_stores.preferences;
    const QString cpuDetail = QStringLiteral("Un pourcentage à côté de l'icône, par exemple « 23") + Format::nbsp
        + QStringLiteral("% ».");
    // Positions count: refresh() reaches the menu bar card as m_cards[0] and the login card as
    // m_cards[4], and layOutRows() hands the cards out in this order. Moving or inserting a card
    // means adapting both.
    m_cards = {
        new SettingCard(QStringLiteral("menubar.rectangle"), QStringLiteral("Barre des menus"),
                        QStringLiteral("Afficher Sorvel dans la barre des menus"),
                        p.showMenuBarIcon() ? menuBarOn : menuBarOff, m_menuBar),
        new SettingCard(QStringLiteral("percent"), QStringLiteral("Barre des menus"),
                        QStringLiteral("Afficher la charge du processeur"), cpuDetail, m_cpu),
        new SettingCard(QStringLiteral("bell.badge"), QStringLiteral("Alertes"),
                        QStringLiteral("Me prévenir quand une app ralentit l'ordinateur"),
                        QStringLiteral("Une notification avec la solution proposée."), m_alerts,
                        bandHolder(m_notificationNotice)),
        new SettingCard(QStringLiteral("speedometer"), QStringLiteral("Alertes"), QStringLiteral("Sensibilité"),
                        std::nullopt, nullptr, m_choice),
        new SettingCard(QStringLiteral("power"), QStringLiteral("Général"),
                        QStringLiteral("Ouvrir Sorvel au démarrage de l'ordinateur"), loginDetail(m_loginStatus), m_login,
                        bandHolder(m_approvalNotice)),
        new SettingCard(QStringLiteral("pause.circle"), QStringLiteral("Allègement automatique"),
                        QStringLiteral("Mettre en pause les tâches de fond"),
                        QStringLiteral("Quand l'ordinateur est chargé ou qu'il chauffe, Sorvel met en pause "
                                       "l'indexation des fichiers pendant une heure. Aucune app n'est fermée."),
                        m_pause),
        new SettingCard(QStringLiteral("tortoise"), QStringLiteral("Allègement automatique"),
                        QStringLiteral("Mettre au ralenti les apps en arrière-plan"),
                        QStringLiteral("Quand l'ordinateur ralentit ou chauffe, une app gourmande que vous n'utilisez pas "
                                       "passe en priorité basse. Elle retrouve sa vitesse dès que vous y revenez. "
                                       "Rien n'est fermé."),
                        m_throttle),
        new SettingCard(QStringLiteral("video"), QStringLiteral("Allègement automatique"), QStringLiteral("Mode visio"),
                        QStringLiteral("Quand la caméra s'allume, Sorvel met le reste au ralenti et les tâches de "
                                       "fond en pause, puis rétablit tout à la fin de l'appel. L'app de la visio "
                                       "n'est jamais ralentie."),
                        m_video),
    };
}

// Three cards, two, then three.
void GeneralSettings::layOutRows()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The counts must add up to the number of cards, here 3 + 2 + 3 = 8. `next` runs through 0 to
    // 2, 3 to 4, then 5 to 7, and the access is unchecked: a larger sum would read past the end, a
    // smaller one would leave cards without a row.
    const int perRow[] = {3, 2, 3};
    size_t next = 0;
    for (int count : perRow) {
        auto* row = new CardRow(16);
        for (int i = 0; i < count; ++i)
            row->add(m_cards[next++]);
        m_rows.push_back(row);
        column->addWidget(row);
    }
}

void GeneralSettings::followPreferences()
{
    Preferences& p = m_stores.preferences;
    connect(&p, &Preferences::showMenuBarIconChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::showCPUInMenuBarChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::alertsEnabledChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::alertSensitivityChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::autoPauseBackgroundTasksChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::autoThrottleAppsChanged, this, &GeneralSettings::refresh);
    connect(&p, &Preferences::videoCallModeChanged, this, &GeneralSettings::refresh);
    // Sets what the makers leave open: which controls are enabled, whether the choice is dimmed
    // and which bands are hidden.
    refresh();
}

QString GeneralSettings::sensitivityLine(AlertSensitivity sensitivity)
{
    // Without a default case, a compiler can warn when a new sensitivity has no line here.
    switch (sensitivity) {
    case AlertSensitivity::discreet: return QStringLiteral("Seulement quand l'ordinateur est très ralenti.");
    case AlertSensitivity::normal: return QStringLiteral("Quand une app gêne vraiment votre travail.");
    case AlertSensitivity::attentive: return QStringLiteral("Dès qu'une app consomme plus que d'habitude.");
    }
    // Reached only by a value outside the three cases, which gives a null string.
    return {};
}

QString GeneralSettings::loginDetail(LoginItem::Status status)
{
    // Only unsupported has a text of its own. A status that waits for approval keeps the usual
    // recommendation, since the band under it carries the request.
    return status == LoginItem::Status::unsupported ? QStringLiteral("Indisponible sur ce système.")
                                                    : QStringLiteral("Recommandé pour être prévenu à temps.");
}

bool GeneralSettings::loginSwitchOn(LoginItem::Status status)
{
    // Waiting for approval counts as on: the user's wish is shown as taken, and the band says what
    // remains to be done.
    return status == LoginItem::Status::enabled || status == LoginItem::Status::requiresApproval;
}

SettingNotice* GeneralSettings::notificationNotice() const
{
    // isVisibleTo() asks whether the band would show if the tab did, so the answer holds even
    // while the tab itself is hidden; isVisible() would then be false in every case. The holder is
    // tested because it is what refresh() shows and hides.
    return m_notificationNotice->parentWidget()->isVisibleTo(this) ? m_notificationNotice : nullptr;
}

SettingNotice* GeneralSettings::approvalNotice() const
{
    return m_approvalNotice->parentWidget()->isVisibleTo(this) ? m_approvalNotice : nullptr;
}

void GeneralSettings::readLoginStatus()
{
    // Without a login item the status is unsupported, which refresh() turns into a disabled switch
    // and the matching detail.
    m_loginStatus = m_stores.loginItem ? m_stores.loginItem->status() : LoginItem::Status::unsupported;
}

void GeneralSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; only a show made by the application reads the system again.
    if (event->spontaneous())
        return;
    readLoginStatus();
    // Shows the login status at once, without waiting for the permission. Until that answer comes,
    // the band follows the last known permission, which is unknown at first and keeps it hidden.
    refresh();
    if (m_stores.notificationPermission) {
        m_stores.notificationPermission(this, [this](AlertWatcher::Permission permission) {
            m_permission = permission;
            refresh();
        });
    }
}

void GeneralSettings::refresh()
{
    // Everything is rewritten whichever setting changed, so this can run at any moment once all
    // the controls and cards exist.
    const Preferences& p = m_stores.preferences;
    m_menuBar->setOn(p.showMenuBarIcon());
    m_cards[0]->setDetail(p.showMenuBarIcon() ? menuBarOn : menuBarOff);
    m_cpu->setOn(p.showCPUInMenuBar());
    // The processor load is shown in the menu bar, so its switch is locked while the icon is off;
    // it still shows its stored value, which is not changed.
    m_cpu->setEnabled(p.showMenuBarIcon());
    m_alerts->setOn(p.alertsEnabled());
    m_pause->setOn(p.autoPauseBackgroundTasks());
    m_throttle->setOn(p.autoThrottleApps());
    m_video->setOn(p.videoCallMode());

    const int chosen = int(p.alertSensitivity());
    // The pills are touched only when the index differs, so a refresh caused by another setting
    // leaves them alone.
    if (m_sensitivity->selectedIndex() != chosen)
        m_sensitivity->setSelectedIndex(chosen);
    m_sensitivityLine->setText(sensitivityLine(p.alertSensitivity()));
    // Disabling the container also disables the pills inside it; the opacity below only changes
    // how they look.
    m_choice->setEnabled(p.alertsEnabled());
    // Only a dimmed choice goes through the effect: fully opaque, it is drawn as it is.
    m_choiceOpacity->setOpacity(p.alertsEnabled() ? 1.0 : disabledChoiceOpacity);
    m_choiceOpacity->setEnabled(!p.alertsEnabled());

    // Both conditions are needed: a denied permission matters only while alerts are wanted, and an
    // unknown one shows nothing. Turning the alerts off therefore hides the band without a new
    // permission request.
    m_notificationNotice->parentWidget()->setVisible(p.alertsEnabled()
                                                      && m_permission == AlertWatcher::Permission::denied);

    // These four lines read the same status. With requiresApproval the switch is on and usable and
    // the band shows; with unsupported the switch is off and disabled, the detail says so and the
    // band is hidden.
    m_login->setOn(loginSwitchOn(m_loginStatus));
    m_login->setEnabled(m_loginStatus != LoginItem::Status::unsupported);
    m_cards[4]->setDetail(loginDetail(m_loginStatus));
    m_approvalNotice->parentWidget()->setVisible(m_loginStatus == LoginItem::Status::requiresApproval);
}
