/*
 * Shows the protected apps as chips and keeps them in step with Preferences, which holds the real
 * list. A removal or its undo only changes Preferences; the protectedAppsChanged signal then runs
 * rebuild(), which hands the flow a new set of items. The stores are held by reference, so they
 * must outlive the card.
 */
#include "Views/Settings/ProtectedAppsCard.h"

#include "Stores/ToastCenter.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "System/InstalledApps.h"
#include "Views/Settings/AppChip.h"
#include "Views/Settings/ChipFlow.h"
#include "Views/Settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProtectedAppsCard::ProtectedAppsCard(const Needs& stores, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_stores(stores)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 18, 22);
    row->setSpacing(24);
    row->addWidget(new IconCircle(QStringLiteral("hand.raised"), 48, 19, Theme::white(), Theme::ink, QFont::Normal),
                   0, Qt::AlignVCenter);

    auto* texts = new QWidget;
    texts->setMinimumWidth(240);
    // Bounded on both sides: the texts wrap within 240 to 320 pt and the flow takes the rest of
    // the row.
    texts->setMaximumWidth(320);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(SettingsText::label(QStringLiteral("Général"), 13.5, Theme::inkSecondary));
    column->addWidget(SettingsText::label(QStringLiteral("Apps à ne jamais toucher"), 18, Theme::ink));
    column->addWidget(SettingsText::label(QStringLiteral("Sorvel ne proposera jamais de les quitter."), 14,
                                          Theme::inkSecondary));
    row->addWidget(texts, 0, Qt::AlignVCenter);

    m_flow = new ChipFlow(8);
    row->addWidget(m_flow, 1, Qt::AlignVCenter);
    m_add = new PillButton({PillButtonStyle::Kind::primary, 40, 15, false, 16.0}, QStringLiteral("Ajouter"));
    m_add->setSymbol({QStringLiteral("plus"), 13, QFont::DemiBold, 8});
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_stores.router.setModal(Modal::addProtectedApp); });

    connect(&stores.preferences, &Preferences::protectedAppsChanged, this, &ProtectedAppsCard::rebuild);
    // The signal reports later changes only, so the first chips are made here, once m_flow and
    // m_add exist.
    rebuild();
}

// The text's own width plus 86 pt for the rest of the chip: a name 40 pt wide gives 126.
double ProtectedAppsCard::chipWidth(const QString& name)
{
    return Theme::textWidth(name, 15, QFont::Normal) + 86;
}

double ProtectedAppsCard::addWidth()
{
    return Theme::textWidth(QStringLiteral("Ajouter"), 15, QFont::Medium) + 57;
}

QString ProtectedAppsCard::removedText(const QString& name)
{
    return name + QStringLiteral(" n'est plus protégée");
}

QString ProtectedAppsCard::restoredText(const QString& name)
{
    return name + QStringLiteral(" est de nouveau protégée");
}

QList<AppChip*> ProtectedAppsCard::chips() const
{
    QList<AppChip*> chips;
    for (const ChipFlow::Item& item : m_flow->items()) {
        // The flow also holds the add button, which the cast filters out; the chips come back in
        // display order.
        if (auto* chip = qobject_cast<AppChip*>(item.widget))
            chips.append(chip);
    }
    return chips;
}

void ProtectedAppsCard::remove(const ProtectedApp& app)
{
    m_stores.preferences.unprotect(app.bundleID);
    Toast toast;
    toast.text = removedText(app.name);
    toast.actionLabel = QStringLiteral("Annuler");
    toast.duration = removedSeconds;
    Preferences* preferences = &m_stores.preferences;
    ToastCenter* toasts = &m_stores.toasts;
    // Captures the two stores and a copy of the app, not the card: changing tab deletes the card
    // while the toast may still offer its undo.
    toast.action = [preferences, toasts, app] {
        preferences->protect({app});
        Toast back;
        back.text = restoredText(app.name);
        back.duration = restoredSeconds;
        toasts->show(std::move(back));
    };
    m_stores.toasts.show(std::move(toast));
}

// Walks the list in its stored order and reuses a chip where it can, so an unchanged app does not
// have its icon read again.
void ProtectedAppsCard::rebuild()
{
    QHash<QString, AppChip*> chips;
    std::vector<ChipFlow::Item> items;
    for (const ProtectedApp& app : m_stores.preferences.protectedApps()) {
        AppChip* chip = m_chips.value(app.bundleID);
        // A changed entry needs a new chip, as the old one's callback holds the former app. A
        // repeated identifier does too, since one widget cannot fill two places: for A, A the
        // second A gets its own chip, and m_chips keeps that one.
        if (!chip || chip->app() != app || chips.contains(app.bundleID)) {
            // The icon is read once, when its chip is made.
            const std::optional<QIcon> icon = m_stores.installedApps ? m_stores.installedApps->icon(app) : std::nullopt;
            chip = new AppChip(app, icon, [this, app] { remove(app); });
        }
        chips.insert(app.bundleID, chip);
        items.push_back({chip, chipWidth(app.name)});
    }
    // Added after the loop so that the button follows the last chip, and stands alone when no app
    // is protected.
    items.push_back({m_add, addWidth()});
    m_chips = chips;
    m_flow->setItems(std::move(items));
}
