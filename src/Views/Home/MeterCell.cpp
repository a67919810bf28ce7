/*
 * Draws one meter as three stacked lines beside a round icon, straight from the stored Meter and
 * without child widgets. setMeter swaps the value and schedules a paint. paintEvent and detailRect
 * each centre the same fixed content height in the widget, so their arithmetic has to stay in
 * step. The texts, the symbol and the detail ink come from HomeRules.
 */
#include "Views/Home/MeterCell.h"

#include "Design/FittedText.h"
#include "Design/IconCircle.h"
#include "Design/Theme.h"
#include "Views/Home/HomeRules.h"

#include <QPainter>

namespace {

constexpr qreal paddingX = 18;
constexpr qreal paddingY = 14;
constexpr qreal circle = 38;
constexpr qreal gap = 12;
constexpr qreal nameHeight = 17;
constexpr qreal figureHeight = 27;
constexpr qreal detailHeight = 17;
constexpr qreal lineGap = 1;

qreal contentHeight()
{
    return nameHeight + figureHeight + detailHeight + 2 * lineGap;
}

} // namespace

MeterCell::MeterCell(const Meter& meter, QWidget* parent)
    : QWidget(parent)
    , m_meter(meter)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(meter.label + QLatin1Char(' ') + HomeRules::shortValue(meter) + QLatin1Char(' ')
                      + HomeRules::detailText(meter));
}

void MeterCell::setMeter(const Meter& meter)
{
    // An equal meter leaves before the accessible name and the repaint are touched, so an
    // unchanged figure triggers no painting.
    if (meter == m_meter)
        return;
    m_meter = meter;
    setAccessibleName(meter.label + QLatin1Char(' ') + HomeRules::shortValue(meter) + QLatin1Char(' ')
                      + HomeRules::detailText(meter));
    update();
}

int MeterCell::cellHeight()
{
    // The lines take 17 + 27 + 17 and the two gaps 2, which makes 63; 14 above and below bring the
    // cell to 91.
    return int(std::ceil(contentHeight() + 2 * paddingY));
}

QSize MeterCell::sizeHint() const
{
    return {160, cellHeight()};
}

QSize MeterCell::minimumSizeHint() const
{
    return {int(2 * paddingX + circle + gap), sizeHint().height()};
}

QRectF MeterCell::detailRect() const
{
    const qreal left = paddingX + circle + gap;
    // The third line starts 46 below the top of the content, past 17 + 27 and two gaps of 1. In a
    // cell 91 high that is 14 + 46 = 60.
    const qreal top = (height() - contentHeight()) / 2 + nameHeight + figureHeight + 2 * lineGap;
    return {left, top, std::max<qreal>(0, width() - paddingX - left), detailHeight};
}

void MeterCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    IconCircle::paint(painter, QRectF(paddingX, (height() - circle) / 2, circle, circle),
                      HomeRules::meterSymbol(m_meter.kind), 17, Theme::white(), Theme::ink, QFont::Normal);
    const qreal left = paddingX + circle + gap;
    // At 86 wide or less no room is left for text, and the width stops at 0 rather than turning
    // negative.
    const qreal width = std::max<qreal>(0, this->width() - paddingX - left);
    const qreal top = (height() - contentHeight()) / 2;
    FittedText::draw(painter, QRectF(left, top, width, nameHeight), m_meter.label, Theme::sans(13), 1, Qt::AlignLeft,
                     Theme::inkSecondary);
    QFont figure = Theme::numberFont(21, QFont::DemiBold);
    figure.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    FittedText::draw(painter, QRectF(left, top + nameHeight + lineGap, width, figureHeight),
                     HomeRules::shortValue(m_meter), figure, 0.8, Qt::AlignLeft, Theme::ink);
    FittedText::draw(painter, detailRect(), HomeRules::detailText(m_meter), Theme::sans(12.5, QFont::DemiBold), 0.85,
                     Qt::AlignLeft, HomeRules::detailInk(m_meter));
}
