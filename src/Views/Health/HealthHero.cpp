/*
 * Draws the head of the health screen as one centred column, from the pill with the age of the
 * last pass down to the button that asks for a new one. The constructor builds the lasting widgets
 * once; setChecks then fills them from its arguments, with texts and choices taken from
 * HealthScreenRules. The stage's centre has two states, a loader while there are no checks and a
 * painted count afterwards, and setChecks switches between them. The hero reads neither the store
 * nor the clock, and a click on its button leaves as refreshClicked.
 */
#include "Views/Health/HealthHero.h"

#include "Design/HeaderPill.h"
#include "Design/IconCircle.h"
#include "Design/NacreLoader.h"
#include "Design/PillButton.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Health/HealthScreenRules.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal heartSize = 9;
constexpr qreal chipMark = 22;

// The pill's heart, in the colour of the findings.
class Heart final : public QWidget {
public:
    explicit Heart(QWidget* parent)
        : QWidget(parent)
    {
        // The symbol's box may be fractional; rounding up keeps its edge inside the widget.
        const int side = int(std::ceil(Symbols::box(heartSize)));
        setFixedSize(side, side);
    }
    void setColor(const QColor& color)
    {
        // setChecks comes here on each call, so an unchanged colour costs no repaint.
        if (color == m_color)
            return;
        m_color = color;
        update();
    }
    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("heart.fill"), heartSize, m_color);
    }

private:
    QColor m_color = Theme::ok;
};

// Every status but ok gets the exclamation mark, which fits because chips() lets through ok, warn
// and important alone. Glyph and colours are captured by value, since the painter outlives this
// call.
FloatingChip::Leading chipMarkOf(HealthCheck::Status status)
{
    const bool fine = status == HealthCheck::Status::ok;
    const QString glyph = fine ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark");
    const QColor circle = fine ? Theme::okSoft : Theme::white(0.8);
    const QColor ink = fine ? Theme::okInk : Theme::warnInk;
    return {QSizeF(chipMark, chipMark), [glyph, circle, ink](QPainter& painter, const QRectF& frame) {
                IconCircle::paint(painter, frame, glyph, 10, circle, ink, QFont::Black);
            }, {}};
}

} // namespace

HealthHero::HealthHero(QWidget* parent)
    : QWidget(parent)
{
    // Tells a layout holding the hero that its height follows its width. HealthView places it
    // without a layout and asks heightForWidth itself.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heart = new Heart(this);
    // Held as a QWidget because Heart is local to this file. The static_casts in heartColor and
    // setChecks rely on nothing else being stored here.
    m_heart = heart;
    m_pill = new HeaderPill(QString(), heart, this);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    m_stage = new DiskStage(this);
    column->addWidget(m_stage);
    column->addSpacing(14);
    m_title = new CentredText(StyledText(), Theme::ink, 0, 10000, this);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = new CentredText(StyledText(), Theme::inkSecondary, 4, 540, this);
    column->addWidget(m_subtitle);
    column->addSpacing(6);
    m_button = new PillButton(PillButtonStyle{PillButtonStyle::Kind::text, 32, 15, false, {}},
                              QStringLiteral("Vérifier à nouveau"), this);
    connect(m_button, &QAbstractButton::clicked, this, &HealthHero::refreshClicked);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
}

QColor HealthHero::heartColor() const
{
    return static_cast<Heart*>(m_heart)->color();
}

// Both lists should come from the same pass: the ring counts checks, while attention decides the
// colours of the heart and the glow.
void HealthHero::setChecks(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention,
                      const std::optional<QDateTime>& lastCheck, bool isChecking, const QDateTime& now)
{
    using namespace HealthScreenRules;
    m_pill->setText(pillText(lastCheck, now));
    static_cast<Heart*>(m_heart)->setColor(attention.empty() ? Theme::ok : Theme::warn);

    const std::vector<HealthCheck> counted = evaluated(checks);
    const int fine = okCount(counted);
    const bool warm = !attention.empty();
    // Tips and unknown checks stay out of the share: five ok, one warn and two tips give 5/6, not
    // 5/8. With nothing counted the share is 0, which avoids dividing by zero.
    m_stage->setOrb(counted.empty() ? 0 : double(fine) / double(counted.size()),
                    checks.empty() ? std::optional(std::vector<OrbPainter::Segment>()) : std::nullopt);
    m_stage->setLook(warm, warm ? OrbPainter::Glow::warm : OrbPainter::Glow::cool);

    if (checks.empty()) {
        m_figure.clear();
        m_caption.clear();
        m_stage->setCentre({});
        // Made once per wait: further calls without checks keep the same loader turning.
        if (!m_loader) {
            m_loader = new NacreLoader(46, 5);
            m_stage->setCentreWidget(m_loader);
            m_loader->show();
        }
    } else {
        if (m_loader) {
            // Taken off the stage before it is deleted, then nulled so that loader() tells the
            // truth and a later empty list makes a new one.
            m_stage->setCentreWidget(nullptr);
            delete m_loader;
            m_loader = nullptr;
        }
        m_figure = QStringLiteral("%1/%2").arg(fine).arg(counted.size());
        // French keeps the singular for 0 and 1, so the plural starts at 2.
        m_caption = fine >= 2 ? QStringLiteral("points au vert") : QStringLiteral("point au vert");
        // The strings are copied into the painter, which runs at later paints. The two lines and
        // the 4 between them are centred as one block: heights of 54 and 16 make 74, so the figure
        // starts 37 above the orb's centre.
        m_stage->setCentre([figure = m_figure, caption = m_caption](QPainter& painter, const QRectF& orb) {
            QFont number = Theme::numberFont(46, QFont::DemiBold);
            number.setLetterSpacing(QFont::AbsoluteSpacing, -2);
            const QFont small = Theme::sans(13);
            const QFontMetricsF top(number);
            const QFontMetricsF bottom(small);
            const qreal height = top.height() + 4 + bottom.height();
            const qreal y = orb.center().y() - height / 2;
            painter.setFont(number);
            painter.setPen(Theme::ink);
            painter.drawText(QRectF(orb.left(), y, orb.width(), top.height()), Qt::AlignCenter, figure);
            painter.setFont(small);
            painter.setPen(Theme::inkSecondary);
            painter.drawText(QRectF(orb.left(), y + top.height() + 4, orb.width(), bottom.height()), Qt::AlignCenter,
                             caption);
        });
    }

    std::vector<DiskStage::Chip> placed;
    const std::vector<HealthCheck> shown = HealthScreenRules::chips(checks);
    // shown comes most severe first, so the worst check takes the first spot. The second bound
    // keeps the index inside the table if chips() ever returns more checks than there are spots.
    for (size_t i = 0; i < shown.size() && i < spots().size(); ++i) {
        const HealthCheck& check = shown[i];
        DiskStage::Chip chip;
        chip.text = check.title;
        chip.size = FloatingChip::Size::large;
        chip.rotation = spots()[i].rotation;
        chip.leading = chipMarkOf(check.status);
        chip.spot = spots()[i].point;
        chip.maxRight = 680;
        const bool fine = check.status == HealthCheck::Status::ok;
        chip.ink = fine ? Theme::ink : Theme::warnInk;
        chip.fill = fine ? Theme::chipFill : Theme::warnSoft;
        placed.push_back(std::move(chip));
    }
    m_stage->setChips(std::move(placed));

    m_title->setText(HealthScreenRules::title(checks, attention));
    m_subtitle->setText(StyledText({StyledText::Run{HealthScreenRules::subtitle(checks, attention), Theme::sans(16)}}));
    m_button->setText(isChecking ? QStringLiteral("Vérification…") : QStringLiteral("Vérifier à nouveau"));
    m_button->setEnabled(!isChecking);
    // The two labels differ in width, so the layout has to measure the button again.
    m_button->updateGeometry();
    updateGeometry();
}
