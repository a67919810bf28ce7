/*
 * Lays out one permission as a glass card: icon, title and text, then a chip or a button, and a
 * row of facts below a hairline. Everything is built once in the constructor from the Content it
 * is given, and whether access is granted is read only there. A change of that state therefore
 * needs a new card. The button does nothing of its own but run the action carried in the content.
 */
#include "Views/Onboarding/PermissionCard.h"

#include "Design/ClampedText.h"
#include "Design/ContinuousShape.h"
#include "Design/Hairline.h"
#include "Design/PillButton.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 40 pt disc of the permission's symbol on its gradient.
class IconDisc final : public QWidget {
public:
    IconDisc(QString symbol, QList<QColor> colors, QColor ink)
        : m_symbol(std::move(symbol)), m_colors(std::move(colors)), m_ink(ink)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(QPointF(0, 0), QPointF(40, 40));
        // Spreads the colours evenly from corner to corner: two land at 0 and 1, three at 0, 0.5
        // and 1. A single colour goes to 0, which avoids dividing by zero.
        for (int i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(m_colors.size() > 1 ? double(i) / (m_colors.size() - 1) : 0, m_colors[i]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        Symbols::paint(painter, QRectF(0, 0, 40, 40), m_symbol, 16, m_ink, QFont::Medium);
    }

private:
    QString m_symbol;
    QList<QColor> m_colors;
    QColor m_ink;
};

// "Autorisé" with its check, on the green capsule.
class GrantedChip final : public QWidget {
public:
    GrantedChip()
    {
        const int text = Theme::textWidth(label(), 13, QFont::DemiBold);
        // Margin, check, gap, text, margin: a label 56 points wide gives 12 + 11 + 5 + 56 + 12 =
        // 96. paintEvent() repeats these numbers, so they have to change together.
        setFixedSize(12 + 11 + 5 + text + 12, 32);
        setAccessibleName(label());
    }
    static QString label() { return QStringLiteral("Autorisé"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::capsule(rect()), Theme::okSoft);
        Symbols::paint(painter, QRectF(12, 0, 11, height()), QStringLiteral("checkmark"), 11, Theme::okInk, QFont::Bold);
        painter.setFont(Theme::sans(13, QFont::DemiBold));
        painter.setPen(Theme::okInk);
        painter.drawText(QRectF(12 + 11 + 5, 0, width() - 12 - 11 - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    }
};

} // namespace

// The base class is initialised before m_content, so `content.fill` is read before `content` is
// moved from. The body has to use m_content from then on.
PermissionCard::PermissionCard(Content content, QWidget* parent)
    : GlassPanel(22, content.fill, false, parent)
    , m_content(std::move(content))
{
    setShadowStyle(OnboardingPieces::shadow(0.16, 22));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconDisc(m_content.symbol, m_content.iconColors, m_content.iconInk), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = TextLabel::make(m_content.title, Theme::sans(16, QFont::DemiBold), Theme::ink);
    texts->addWidget(title);
    auto* text = new ClampedText(m_content.text, Theme::sans(12.5), Theme::inkSecondary, 2);
    m_text = text;
    texts->addWidget(text);
    header->addLayout(texts, 1);
    header->addSpacing(8);
    // Exactly one of m_chip and m_button is set; the other stays null, and callers of the two
    // accessors have to expect that.
    if (m_content.granted) {
        m_chip = new GrantedChip;
        header->addWidget(m_chip, 0, Qt::AlignVCenter);
    } else {
        m_button = new PillButton({PillButtonStyle::Kind::secondary, 32, 13, false, 14.0}, QStringLiteral("Autoriser"));
        header->addWidget(m_button, 0, Qt::AlignVCenter);
        // The action is optional: calling an empty std::function would throw, so a card without
        // one just ignores the click.
        connect(m_button, &QAbstractButton::clicked, this, [this] {
            if (m_content.action)
                m_content.action();
        });
    }
    column->addLayout(header);
    column->addSpacing(10);
    column->addWidget(new Hairline(Theme::divider));
    column->addSpacing(8);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(22);
    for (const QString& fact : m_content.facts)
        facts->addWidget(TextLabel::make(fact, Theme::sans(12.5), Theme::inkTertiary));
    facts->addStretch();
    column->addLayout(facts);
}
