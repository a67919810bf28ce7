/*
 * Builds an identity card above a row of two information cards, then keeps the update controls in
 * step with an optional updater. Clicks go to the updater, and its change signals all lead to one
 * refresh that reads its whole state again, so the tab holds no copy of that state. The controls
 * must exist before the updater is followed, because following ends with a first refresh that
 * writes to them. Without an updater the same refresh leaves the controls disabled with an
 * explanatory text.
 */
#include "Views/Settings/AboutTab.h"

#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/PillButton.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "Views/Settings/CardRow.h"
#include "Views/Settings/SettingsText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The app's own icon, 104 pt square.
class AppIcon final : public QWidget {
public:
    AppIcon()
    {
        setFixedSize(AboutTab::iconSide, AboutTab::iconSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The icon is fetched at each paint, so the widget needs no copy and shows whichever
        // window icon is set at that time.
        QGuiApplication::windowIcon().paint(&painter, rect());
    }
};

// A dot of the soft gradient before each statement of the news card.
class NewsDot final : public QWidget {
public:
    NewsDot()
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QLinearGradient gradient = Theme::softGradient();
        // Object mode reads the gradient's coordinates as fractions of the painted shape, so the
        // whole gradient fits within the 8 wide dot.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(rect()));
    }
};

// Gives back a panel without a parent, which the layout it is added to takes over. Its layout must
// stay a QVBoxLayout, since the card builders cast it back to one without a check.
GlassPanel* infoCard(QMargins padding)
{
    auto* card = new GlassPanel(26, Theme::glass, true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(padding);
    return card;
}

} // namespace

// The updater is neither owned nor watched for deletion, so it has to outlive the tab: the click
// handlers and refresh() use the pointer directly.
AboutTab::AboutTab(const MachineInfo& info, Updater* updater, const std::optional<QString>& version,
                   const std::optional<QString>& build, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(identityCard(version, build));
    m_bottom = new CardRow(16);
    m_bottom->add(newsCard());
    m_bottom->add(machineCard(info));
    column->addWidget(m_bottom);
    // Comes last: the status label, button, switch and row have no value until identityCard() has
    // run, and this call already uses them.
    followUpdater();
}

// The icon, the names and the update controls.
QWidget* AboutTab::identityCard(const std::optional<QString>& version, const std::optional<QString>& build)
{
    auto* identity = new GlassPanel(26, Theme::glass, true);
    auto* row = new QHBoxLayout(identity);
    row->setContentsMargins(24, 22, 24, 22);
    row->setSpacing(22);
    m_icon = new AppIcon;
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(SettingsText::label(QStringLiteral("Sorvel"), 32, Theme::ink, false));
    auto* versionLabel = SettingsText::label(versionLine(version, build), 16, Theme::inkSecondary, false);
    versionLabel->setFont(Theme::numberFont(16));
    names->addWidget(versionLabel);
    names->addSpacing(4);
    names->addWidget(SettingsText::label(QStringLiteral("Pensé pour les ordinateurs qui ont quelques années."), 15,
                                         Theme::inkSecondary));
    row->addLayout(names, 1);
    row->addSpacing(16);
    // updateControls() returns a layout that has no parent yet. Adding it here hands it and its
    // widgets to the card.
    row->addLayout(updateControls());
    return identity;
}

QLayout* AboutTab::updateControls()
{
    auto* updates = new QVBoxLayout;
    updates->setSpacing(10);
    // Starts empty because the first refresh() sets the text before the constructor ends.
    m_status = SettingsText::label(QString(), 14.5, Theme::inkSecondary);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_status->setMinimumWidth(220);
    updates->addWidget(m_status);
    m_check = new PillButton({PillButtonStyle::Kind::secondary, 38, 14.5, false, 16.0},
                             QStringLiteral("Rechercher les mises à jour"));
    // The handler tests the pointer itself, so a click sent from code is harmless when there is no
    // updater.
    connect(m_check, &QAbstractButton::clicked, this, [this] {
        if (m_updater)
            m_updater->checkNow();
    });
    updates->addWidget(m_check, 0, Qt::AlignRight);
    // The caption and the switch share one container so that refresh() can disable both at once.
    m_automaticRow = new QWidget;
    auto* automatic = new QHBoxLayout(m_automaticRow);
    automatic->setContentsMargins(0, 0, 0, 0);
    automatic->setSpacing(10);
    automatic->addWidget(SettingsText::label(QStringLiteral("Chaque jour, automatiquement"), 14, Theme::inkSecondary,
                                             false));
    m_automatic = new SorvelSwitch(QStringLiteral("Rechercher les mises à jour chaque jour"),
                                   m_updater && m_updater->automaticChecks());
    // Qt sends clicked when the button is activated, not when setChecked() changes it, so the
    // handler carries the user's choice to the updater.
    connect(m_automatic, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_updater)
            m_updater->setAutomaticChecks(on);
    });
    automatic->addWidget(m_automatic);
    updates->addWidget(m_automaticRow, 0, Qt::AlignRight);
    return updates;
}

QWidget* AboutTab::newsCard()
{
    GlassPanel* newsCard = infoCard(QMargins(22, 20, 22, 22));
    auto* newsColumn = static_cast<QVBoxLayout*>(newsCard->layout());
    newsColumn->setSpacing(12);
    newsColumn->addWidget(SettingsText::label(QStringLiteral("Nouveautés de cette version"), 19, Theme::ink));
    for (const QString& statement : news()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* dot = new QVBoxLayout;
        // The top margin and the stretch below keep the dot beside the statement's first line.
        // Without them it would drift towards the middle when a long statement wraps.
        dot->setContentsMargins(0, 7, 0, 0);
        dot->addWidget(new NewsDot);
        dot->addStretch(1);
        line->addLayout(dot);
        line->addWidget(SettingsText::label(statement, 15.5, Theme::ink), 1);
        newsColumn->addLayout(line);
    }
    // The spare height goes below the statements, so they stay together at the top if the card is
    // made taller.
    newsColumn->addStretch(1);
    return newsCard;
}

QWidget* AboutTab::machineCard(const MachineInfo& info)
{
    GlassPanel* macCard = infoCard(QMargins(22, 20, 22, 22));
    auto* macColumn = static_cast<QVBoxLayout*>(macCard->layout());
    macColumn->setSpacing(10);
    macColumn->addWidget(SettingsText::label(QStringLiteral("Votre ordinateur"), 19, Theme::ink));
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Modèle"), info.fullName},
        {QStringLiteral("Puce"), info.chip},
        {QStringLiteral("Mémoire"), Format::memory(info.memory)},
        {QStringLiteral("Système"), info.systemVersion},
    };
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel* name = SettingsText::label(label, 15, Theme::inkSecondary, false);
        // One fixed width for the names lines the values up in a column, and the top alignment
        // keeps a name level with the first line of a value that wraps.
        name->setFixedWidth(90);
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(SettingsText::label(value, 15, Theme::ink), 1);
        macColumn->addLayout(line);
    }
    macColumn->addStretch(1);
    return macCard;
}

void AboutTab::followUpdater()
{
    // The tab is the receiver of these connections, so Qt drops them when it is destroyed.
    if (Updater* updater = m_updater) {
        connect(updater, &Updater::canCheckChanged, this, &AboutTab::refresh);
        connect(updater, &Updater::lastCheckChanged, this, &AboutTab::refresh);
        connect(updater, &Updater::statusChanged, this, &AboutTab::refresh);
        connect(updater, &Updater::automaticChecksChanged, this, &AboutTab::refresh);
    }
    // Runs with or without an updater, since no signal has yet set the controls.
    refresh();
}

const QStringList& AboutTab::news()
{
    // Built on the first call and kept for the rest of the run, which is why a reference can be
    // returned.
    static const QStringList statements{
        QStringLiteral("Accueil en direct : charge, mémoire, disque et chaleur"),
        QStringLiteral("« Alléger maintenant » et les solutions pour chaque app"),
        QStringLiteral("En direct : courbes et apps ouvertes, seconde par seconde"),
        QStringLiteral("Espace disque : fichiers temporaires, téléchargements, corbeille"),
        QStringLiteral("Démarrage, historique annulable, notifications et apps protégées"),
    };
    return statements;
}

// Each missing part becomes a question mark on its own: version 2.1 without a build reads "Version
// 2.1 (?)".
QString AboutTab::versionLine(const std::optional<QString>& version, const std::optional<QString>& build)
{
    return QStringLiteral("Version ") + version.value_or(QStringLiteral("?")) + QStringLiteral(" (")
        + build.value_or(QStringLiteral("?")) + QLatin1Char(')');
}

// The first matching case wins: no controller, then a known result, then the date of the last
// check. An available version therefore hides the date, and only an unknown result reaches it.
QString AboutTab::updateStatus(bool hasController, const Updater::Status& status,
                               const std::optional<QDateTime>& lastCheck, const QLocale& locale)
{
    if (!hasController)
        return QStringLiteral("Mises à jour coupées dans la version de développement.");
    switch (status.kind) {
    case Updater::Status::Kind::available:
        return QStringLiteral("Sorvel ") + status.version + QStringLiteral(" est disponible.");
    case Updater::Status::Kind::upToDate:
        return QStringLiteral("Vous avez la dernière version.");
    case Updater::Status::Kind::unknown:
        break;
    }
    if (!lastCheck)
        return QStringLiteral("Sorvel vérifie les mises à jour une fois par jour.");
    // Converted before the date and time are taken apart, because the day can change: 23:30 UTC is
    // 01:30 on the next day at UTC+2.
    const QDateTime local = lastCheck->toLocalTime();
    return QStringLiteral("Dernière vérification : ") + locale.toString(local.date(), QStringLiteral("d MMM yyyy"))
        + QLatin1Char(' ') + locale.toString(local.time(), QLocale::ShortFormat);
}

void AboutTab::refresh()
{
    // True only when there is an updater and it has a controller, so the canCheck() call below
    // never goes through a null pointer.
    const bool controller = m_updater && m_updater->controller();
    m_status->setText(m_updater ? updateStatus(controller, m_updater->status(), m_updater->lastCheck())
                                : updateStatus(false, {}, std::nullopt));
    m_check->setEnabled(controller && m_updater->canCheck());
    m_automatic->setOn(m_updater && m_updater->automaticChecks());
    // Disabling the container disables the switch inside it too, while the switch still shows the
    // updater's current setting.
    m_automaticRow->setEnabled(controller);
}
