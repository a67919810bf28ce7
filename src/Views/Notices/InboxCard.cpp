/*
 * Lays out one notice and puts its kind and date into words. The age is computed once, from the
 * `now` given to the constructor, and does not advance until the host builds a new card. Static
 * functions map a kind to its button labels and to a screen, while the buttons only run the
 * callbacks received from the host.
 */
#include "Views/Notices/InboxCard.h"

#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/SorvelLogo.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor bodyColor = Theme::srgb(0x4A4A55);
constexpr qreal metaSize = 13;
constexpr qreal titleSize = 16.5;
constexpr qreal bodySize = 14.5;
constexpr qreal dotSize = 7;
constexpr qreal buttonHeight = 40;
constexpr qreal buttonFont = 14.5;

QLabel* label(const QString& text, const QFont& font, const QColor& color)
{
    return TextLabel::make(text, font, color);
}

// "Sorvel", the unread dot, and the age at the far end.
class MetaLine final : public QWidget {
public:
    MetaLine(bool unread, QString age)
        : m_unread(unread)
        , m_age(std::move(age))
    {
        // Rounded up, since a font's height can be fractional and truncating it could cut the
        // text.
        setFixedHeight(int(std::ceil(QFontMetricsF(Theme::sans(metaSize)).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Measures the name in the font paintEvent uses, so the dot follows it by 8. A name 44 wide
    // puts the centre at x = 44 + 8 + 3.5 = 55.5. Painting and InboxCard::unreadDot() share this
    // result.
    [[nodiscard]] QPointF dotCentre() const
    {
        const qreal name = QFontMetricsF(Theme::sans(metaSize)).horizontalAdvance(QStringLiteral("Sorvel"));
        return {name + 8 + dotSize / 2, height() / 2.0};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(Theme::sans(metaSize));
        painter.setPen(Theme::inkSecondary);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sorvel"));
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_age);
        if (m_unread) {
            // Without a pen the ellipse has no outline and keeps its diameter of 7.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::warn);
            painter.drawEllipse(dotCentre(), dotSize / 2, dotSize / 2);
        }
    }

private:
    bool m_unread;
    QString m_age;
};

} // namespace

InboxCard::InboxCard(const InboxItem& item, const QDateTime& now, std::function<void()> onAction,
                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* logo = new SorvelLogo(20, Theme::ink);
    logo->setFixedSize(40, 40);
    top->addWidget(logo, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_meta = new MetaLine(!item.read, when(item.date, now));
    texts->addWidget(m_meta);
    // Long titles and bodies wrap: the card keeps the width its host gives it.
    QLabel* title = label(item.title, Theme::sans(titleSize, QFont::DemiBold), Theme::ink);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* body = label(item.body, Theme::numberFont(bodySize), bodyColor);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The texts take all the width left beside the logo, which is what their wrapping works with.
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_action = new PillButton({PillButtonStyle::Kind::primary, buttonHeight, buttonFont, true, std::nullopt},
                              actionLabel(item.kind));
    m_dismiss = new PillButton({PillButtonStyle::Kind::muted, buttonHeight, buttonFont, true, std::nullopt},
                               dismissLabel(item.kind));
    // Both fill the row, each from its own label's width, so a long action label is not cut while the
    // short dismissal has room to spare.
    buttons->addWidget(m_action);
    buttons->addWidget(m_dismiss);
    column->addLayout(buttons);
    // Either callback may be empty, and its button then does nothing. The card is the connection's
    // context, so the stored callback goes away with it.
    connect(m_action, &QAbstractButton::clicked, this, [onAction = std::move(onAction)] {
        if (onAction)
            onAction();
    });
    connect(m_dismiss, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
}

// The cast holds because the constructor only ever stores a MetaLine in m_meta, whose type is
// private to this source file. The result depends on where the layout has placed that line, so it
// is meaningful only once the card has been laid out.
std::optional<QPointF> InboxCard::unreadDot() const
{
    if (m_item.read)
        return std::nullopt;
    return m_meta->mapTo(this, static_cast<MetaLine*>(m_meta)->dotCentre().toPoint());
}

// The tests run from the most recent age to the oldest, and each relies on the earlier ones having
// failed. A date later than `now` gives a negative age and reads "maintenant".
QString InboxCard::when(const QDateTime& date, const QDateTime& now)
{
    const double a = double(date.msecsTo(now)) / 1000.0;
    if (a < 120)
        return QStringLiteral("maintenant");
    // Elapsed time comes before the calendar: a notice of 23:40 seen at 00:10 is "il y a 30 min",
    // not "hier". Minutes are truncated, so 150 s gives 2.
    if (a < 3600)
        return QStringLiteral("il y a ") + QString::number(qint64(a / 60)) + Format::nbsp + QStringLiteral("min");
    // From one hour on, the local day decides: a notice of 22:00 seen at 09:00 the next morning is
    // "hier", although only 11 hours old.
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("il y a ") + QString::number(qint64(a / 3600)) + Format::nbsp + QStringLiteral("h");
    if (day == today.addDays(-1))
        return QStringLiteral("hier");
    const QLocale french(QLocale::French, QLocale::France);
    // 518,400 s is six days. Below that the weekday's name is enough, as it cannot mean the same
    // day a week earlier; from there on the day and month are given.
    return french.toString(date.toLocalTime(), a < 518'400 ? QStringLiteral("dddd") : QStringLiteral("d MMMM"));
}

QString InboxCard::actionLabel(InboxItem::Kind kind)
{
    // There is no default case, so a compiler can point out a kind added to the enum but not here.
    // The empty return is reached only by a value outside the cases.
    switch (kind) {
    case InboxItem::Kind::slowdown: return QStringLiteral("Voir les solutions");
    case InboxItem::Kind::disk: return QStringLiteral("Voir l'espace disque");
    case InboxItem::Kind::battery: return QStringLiteral("Voir les conseils");
    case InboxItem::Kind::startup:
    case InboxItem::Kind::health:
    case InboxItem::Kind::heat: return QStringLiteral("Voir");
    }
    return {};
}

QString InboxCard::dismissLabel(InboxItem::Kind kind)
{
    return kind == InboxItem::Kind::startup ? QStringLiteral("Ignorer") : QStringLiteral("Plus tard");
}

// Slowdowns lead to the home screen, and heat shares the health screen. A value outside the cases
// also falls back to home.
Screen InboxCard::screenFor(InboxItem::Kind kind)
{
    switch (kind) {
    case InboxItem::Kind::slowdown: return Screen::home;
    case InboxItem::Kind::startup: return Screen::startup;
    case InboxItem::Kind::disk: return Screen::disk;
    case InboxItem::Kind::battery: return Screen::battery;
    case InboxItem::Kind::health:
    case InboxItem::Kind::heat: return Screen::health;
    }
    return Screen::home;
}

void InboxCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the rounded shape is filled, so whatever lies behind the card shows at its corners.
    painter.fillPath(ContinuousShape::roundedRect(rect(), radius), Theme::surface);
}
