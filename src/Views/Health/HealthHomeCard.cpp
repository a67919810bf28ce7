/*
 * Shows on the home screen what the health store wants looked at, and leads to the health screen.
 * The store's checksChanged runs setAttention, which fills the texts, shows or hides the card and
 * tells the outside through presenceChanged. m_hasContent is the state behind it all: sizeHint
 * reads it to give up the card's room. The button and a click on the card itself both end in the
 * same router call.
 */
#include "Views/Health/HealthHomeCard.h"

#include "Stores/HealthStore.h"
#include "Stores/Router.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Health/HealthScreenRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The headline on one line, cut at its end when the card is too narrow.
class OneLine final : public QWidget {
public:
    explicit OneLine(QWidget* parent)
        : QWidget(parent)
    {
        // Ignored lets the layout make the line narrower than its text; shown() then cuts the text
        // to the width it got.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(Theme::sans(16, QFont::DemiBold));
        setFixedHeight(QFontMetrics(font()).height());
        // Clicks on the text fall through to the card, which handles them as its own.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text)
    {
        m_text = text;
        update();
    }
    [[nodiscard]] QString shown() const { return QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width()); }
    [[nodiscard]] QSize sizeHint() const override
    {
        return {QFontMetrics(font()).horizontalAdvance(m_text), height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::ink);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown());
    }

private:
    QString m_text;
};

} // namespace

// The store and the router are held by reference and must outlive the card.
HealthHomeCard::HealthHomeCard(HealthStore& store, Router& router, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_store(store)
    , m_router(router)
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    m_icon = new IconCircle(QStringLiteral("heart.text.square"), 44, 18, Theme::warnSoft, Theme::warnInk, QFont::Normal, this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_summary = TextLabel::make(QString(), Theme::sans(13), Theme::inkSecondary, this);
    m_summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_summary);
    m_headlineLine = new OneLine(this);
    texts->addWidget(m_headlineLine);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    m_button = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 38, 14, false, 18}, QStringLiteral("Voir"), this);
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_router.setScreen(Screen::health); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(&m_store, &HealthStore::checksChanged, this, [this] { setAttention(m_store.attention()); });
    // The signal reports later changes only, so the state at construction is read here.
    setAttention(m_store.attention());
}

QString HealthHomeCard::shownHeadline() const
{
    return static_cast<OneLine*>(m_headlineLine)->shown();
}

QSize HealthHomeCard::sizeHint() const
{
    return m_hasContent ? GlassPanel::sizeHint() : QSize(0, 0);
}

// With an empty list the texts keep their last values, so ask hasContent() before reading
// headline().
void HealthHomeCard::setAttention(const std::vector<HealthCheck>& attention)
{
    const bool had = m_hasContent;
    m_hasContent = !attention.empty();
    if (m_hasContent) {
        m_headline = attention.front().headline;
        m_summary->setText(HealthScreenRules::summary(attention));
        static_cast<OneLine*>(m_headlineLine)->setText(m_headline);
        // The headline is painted by a plain widget, not a label, so the accessible name carries
        // it next to the summary.
        setAccessibleName(m_summary->text() + QStringLiteral(" : ") + m_headline);
    }
    // A card without a parent yet is not shown as a window of its own.
    if (!m_hasContent)
        hide();
    else if (parentWidget())
        show();
    updateGeometry();
    // Silent only when an empty card stays empty. A card that stays with new content signals too,
    // not just one that comes or goes.
    if (had != m_hasContent || m_hasContent)
        Q_EMIT presenceChanged();
}

void HealthHomeCard::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the flag, so left down, right down, left up is no click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HealthHomeCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the card cancels the click, as on a button. The result is kept in a local
    // so that the flag is reset on every path before the router runs.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        m_router.setScreen(Screen::health);
}
