/*
 * Shows one of two messages with its matching button, chosen from the store's login-items access
 * state. The constructor builds both buttons once, and refresh() then swaps their visibility and
 * rewrites the text, so no widget is rebuilt when the state changes. The card connects to no store
 * signal itself: its owner has to call refresh() after a change.
 */
#include "Views/Startup/LoginItemsAccessCard.h"

#include "Stores/StartupStore.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LoginItemsAccessCard::LoginItemsAccessCard(StartupStore& store, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_store(store)
    , m_text(TextLabel::make(QString(), Theme::sans(14), Theme::inkSecondary))
    , m_allow(new PillButton({PillButtonStyle::Kind::primary, 44, 15, false, 20}, QStringLiteral("Autoriser")))
    , m_settings(new PillButton({PillButtonStyle::Kind::muted, 44, 15, false, 18}, QStringLiteral("Ouvrir Paramètres")))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->setSpacing(16);
    row->addWidget(new IconCircle(QStringLiteral("person.crop.circle.badge.checkmark"), 48, 19, Theme::blueSoft,
                                  Theme::blueInk, QFont::Normal),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(TextLabel::make(QStringLiteral("Voir aussi les apps « Ouvrir à la connexion »"), Theme::sans(17), Theme::ink));
    m_text->setWordWrap(true);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(m_allow, 0, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);

    // Both handlers only forward to the store. The card's look changes at the next refresh(), not
    // on the press.
    connect(m_allow, &PillButton::clicked, this, [this] { m_store.requestLoginItemsAccess(); });
    connect(m_settings, &PillButton::clicked, this, [this] { (void)m_store.openAutomationSettings(); });
    refresh();
}

void LoginItemsAccessCard::refresh()
{
    const bool denied = m_store.loginItemsAccess() == StartupStore::LoginItemsAccess::denied;
    m_text->setText(denied ? QStringLiteral("Le système a refusé l'accès. Autorisez Sorvel à contrôler « Événements système » dans "
                                            "Paramètres.")
                           : QStringLiteral("Le système va vous demander l'autorisation : Sorvel doit interroger « Événements "
                                            "système » pour les lister. Rien n'est modifié sans vous."));
    // Exactly one button is left unhidden, which button() relies on. Loading disables the request
    // button but leaves it in place, so the row keeps its layout.
    m_allow->setVisible(!denied);
    m_allow->setEnabled(!m_store.isLoading());
    m_settings->setVisible(denied);
}

PillButton* LoginItemsAccessCard::button() const
{
    // isHidden() reads the card's own choice, whereas isVisible() would also be false while a
    // parent is not on screen.
    return m_settings->isHidden() ? m_allow : m_settings;
}
