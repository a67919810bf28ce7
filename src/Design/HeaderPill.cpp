/*
 * Draws a capsule with an optional child widget and a line of text after it. textLeft is the
 * shared measure: sizeHint adds the text width to it, and paintEvent starts the text there. The
 * text width is cached, so a change of text or font must reset it to -1.
 */
#include "Design/HeaderPill.h"

#include "Design/ContinuousShape.h"
#include "Design/StillLayer.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal leadingPadding = 10;
constexpr qreal trailingPadding = 12;
constexpr qreal spacing = 8;
constexpr int pillHeight = 28;

} // namespace

HeaderPill::HeaderPill(const QString& text, QWidget* leading, QWidget* parent)
    : QWidget(parent), m_text(text), m_leading(leading)
{
    setFont(Theme::numberFont(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_leading) {
        m_leading->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        m_leading->show();
    }
    placeLeading();
}

void HeaderPill::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_textWidth = -1;
    // The new text may need another width, so the layout is told to ask sizeHint again.
    updateGeometry();
    update();
}

qreal HeaderPill::textLeft() const
{
    if (!m_leading)
        return leadingPadding;
    // The spacing counts only when text follows: a leading widget 8 wide gives 26 with text, 18
    // without.
    return leadingPadding + m_leading->sizeHint().width() + (m_text.isEmpty() ? 0 : spacing);
}

QSize HeaderPill::sizeHint() const
{
    if (m_textWidth < 0)
        m_textWidth = m_text.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(m_text);
    // Rounded up so that the text keeps its full width: 26 + 30.4 + 12 = 68.4 gives 69.
    return {int(std::ceil(textLeft() + m_textWidth + trailingPadding)), pillHeight};
}

void HeaderPill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        m_textWidth = -1;
    QWidget::changeEvent(event);
}

void HeaderPill::resizeEvent(QResizeEvent*)
{
    placeLeading();
}

void HeaderPill::placeLeading()
{
    // m_leading is a QPointer, so it also reads null once the widget has been deleted elsewhere.
    if (!m_leading)
        return;
    const QSize size = m_leading->sizeHint();
    m_leading->setGeometry(int(leadingPadding), (height() - size.height()) / 2, size.width(), size.height());
}

void HeaderPill::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(0, (height() - pillHeight) / 2.0, width(), pillHeight);
    // The drawing uses only the area and theme values, nothing of this one pill, as every pill
    // passes the same key.
    StillLayer::paint(painter, pill, QStringLiteral("headerPill"), [](QPainter& layer, const QRectF& area) {
        layer.setRenderHint(QPainter::Antialiasing);
        layer.fillPath(ContinuousShape::capsule(area), Theme::surfaceMuted);
        ContinuousShape::strokeInside(layer, area, -1, Theme::white(), 1);
    });
    // A pulsing leading view repaints only its own corner of the pill: the text stays as it is.
    const QRectF text(textLeft(), pill.top(), width() - textLeft() - trailingPadding + 1, pill.height());
    if (m_text.isEmpty() || !event->rect().intersects(text.toAlignedRect()))
        return;
    painter.setPen(Theme::inkSoft);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
