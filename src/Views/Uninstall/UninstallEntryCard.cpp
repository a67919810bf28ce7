/*
 * Lays out a glass card with an icon, a title, a sentence and a button that sends the router to
 * the uninstall screen. Everything happens in the constructor, and the card keeps no state beyond
 * its button.
 */
#include "Views/Uninstall/UninstallEntryCard.h"

#include "Stores/Router.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

UninstallEntryCard::UninstallEntryCard(Router& router, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto* icon = new IconCircle(QStringLiteral("trash"), 44, 18, Theme::violetSoft, Theme::violetInk, QFont::Normal, this);
    icon->setFixedSize(44, 44);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(TextLabel::make(QStringLiteral("Désinstaller une app"), Theme::sans(16, QFont::DemiBold), Theme::ink, this));
    QLabel* sentence = TextLabel::make(
        QStringLiteral("Sorvel retire aussi les fichiers qu'elle laisse derrière elle. Tout se restaure."),
        Theme::sans(13.5), Theme::inkSecondary, this);
    sentence->setWordWrap(true);
    texts->addWidget(sentence);
    // The texts take all the spare width, which pushes the button to the right edge and gives the
    // wrapped sentence room.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_button = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 38, 14, false, 18},
                              QStringLiteral("Choisir une app"), this);
    // The capture refers to the Router itself, not to the constructor's parameter, so the router
    // has to outlive the card.
    connect(m_button, &QAbstractButton::clicked, this, [&router] { router.setScreen(Screen::uninstall); });
    row->addWidget(m_button);
}
