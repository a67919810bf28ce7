/*
 * Builds a page of fixed French text as a column of glass cards. privacyList() makes the cards
 * that hold marked statements, and statementCard() the ones with an icon beside a headline and a
 * paragraph. Both return a card without a parent, which the caller must place in a layout or a
 * row. The constructor assembles everything once, and of the widgets it creates only the row of
 * lists is kept in a member, for lists().
 */
#include "Views/Settings/PrivacyTab.h"

#include "Design/GlassPanel.h"
#include "Design/IconCircle.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Settings/CardRow.h"
#include "Views/Settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The mark before a statement: a check on green, or a cross on orange, in a 26 pt disc.
class Mark final : public QWidget {
public:
    // The tone is fixed for the life of the mark; paintEvent() derives the fill, the symbol and
    // the ink from it.
    explicit Mark(bool positive)
        : m_positive(positive)
    {
        // The fixed square keeps the ellipse drawn over rect() a circle, however tall a wrapped
        // statement makes the row.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_positive ? Theme::okSoft : Theme::warnSoft);
        painter.drawEllipse(QRectF(rect()));
        Symbols::paint(painter, QRectF(rect()), m_positive ? QStringLiteral("checkmark") : QStringLiteral("xmark"), 11,
                       m_positive ? Theme::okInk : Theme::warnInk, QFont::Bold);
    }

private:
    bool m_positive;
};

// Makes one list card, with the same mark before each item. The text gets the width left by the
// margins, the disc and the gap: in a card 600 wide, 600 - 22 - 26 - 12 - 22 = 518. An empty list
// would leave the title alone.
GlassPanel* privacyList(const QString& title, bool positive, const QStringList& items)
{
    auto* card = new GlassPanel(26, Theme::glass, true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 22);
    column->setSpacing(12);
    column->addWidget(SettingsText::label(title, 19, Theme::ink));
    for (const QString& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Aligned to the top so that the mark stays beside the first line when the statement
        // wraps.
        row->addWidget(new Mark(positive), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        // The 3 pt inset lowers the first line towards the middle of the 26 pt disc.
        text->setContentsMargins(0, 3, 0, 0);
        text->addWidget(SettingsText::label(item, 15.5, Theme::ink));
        row->addLayout(text, 1);
        // The mark and the label were added while the row had no parent widget; joining the card's
        // column is what makes them children of the card.
        column->addLayout(row);
    }
    // Takes up the spare height when the card is taller than its content, so the rows stay packed
    // under the title.
    column->addStretch(1);
    return card;
}

// The icon comes in without a parent and belongs to the card once its row is installed on it. The
// sizes are parameters because the opening card is larger than the closing one.
GlassPanel* statementCard(QMargins padding, int spacing, IconCircle* icon, const QString& headline,
                          double headlineSize, int textSpacing, const QString& text, double textSize)
{
    auto* card = new GlassPanel(26, Theme::glass, true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(padding);
    row->setSpacing(spacing);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(textSpacing);
    column->addWidget(SettingsText::label(headline, headlineSize, Theme::ink));
    column->addWidget(SettingsText::label(text, textSize, Theme::inkSecondary));
    row->addLayout(column, 1);
    return card;
}

} // namespace

PrivacyTab::PrivacyTab(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // With these numbers the text column of a card 600 wide gets 600 - 24 - 64 - 18 - 24 = 470.
    column->addWidget(statementCard(
        QMargins(24, 24, 24, 24), 18,
        new IconCircle(QStringLiteral("lock.shield"), 64, 26, Theme::okSoft, Theme::okInk, QFont::Normal),
        QStringLiteral("Ce qui se passe sur votre ordinateur reste sur votre ordinateur"), 26, 6,
        QStringLiteral("Sorvel mesure, explique et agit directement sur votre ordinateur. Voici exactement ce qu'il fait, "
                       "et ce qu'il ne fait jamais."),
        16));
    m_lists = new CardRow(16);
    m_lists->add(privacyList(QStringLiteral("Ce que Sorvel mesure"), true,
                             {QStringLiteral("Le processeur et la mémoire utilisés par chaque app"),
                              QStringLiteral("La place occupée par les fichiers temporaires, téléchargements et "
                                             "sauvegardes"),
                              QStringLiteral("Le niveau de chaleur de l'ordinateur"),
                              QStringLiteral("Les apps qui s'ouvrent au démarrage")}));
    m_lists->add(privacyList(QStringLiteral("Ce que Sorvel ne fait jamais"), false,
                             {QStringLiteral("Lire le contenu de vos documents, photos ou e-mails"),
                              QStringLiteral("Envoyer vos fichiers ou vos données sur internet"),
                              QStringLiteral("Vendre ou partager vos données"),
                              QStringLiteral("Fermer ou supprimer quoi que ce soit sans votre accord")}));
    column->addWidget(m_lists);
    column->addWidget(statementCard(
        QMargins(20, 18, 22, 18), 16,
        new IconCircle(QStringLiteral("wifi.slash"), 48, 19, Theme::white(), Theme::ink, QFont::Normal),
        QStringLiteral("Rien ne quitte votre ordinateur"), 18, 2,
        QStringLiteral("Sorvel ne collecte aucune statistique d'utilisation, n'envoie aucun rapport de plantage et ne "
                       "demande aucun compte. Il fonctionne entièrement sans connexion internet."),
        14.5));
}
