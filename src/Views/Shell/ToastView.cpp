/*
 * Draws a toast and runs its countdown as one animated value that falls from 1 to 0, each change
 * repainting the view. The width asked for in sizeHint and the text area worked out in textRect
 * add up the same paddings and gaps, so the two must change together. The view does not close
 * itself when the value reaches 0: the countdown drives the bar and what remaining reports, and
 * nothing else.
 */
#include "Views/Shell/ToastView.h"

#include "Design/AnimatedValue.h"
#include "Design/Animation.h"
#include "Design/ContinuousShape.h"
#include "Design/PillButton.h"
#include "Design/SoftShadow.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal spacing = 12;
constexpr qreal leadingPadding = 10;
constexpr qreal checkFrame = 40;
constexpr qreal textSize = 16;
const QColor checkColor = QColor::fromRgb(126, 217, 195);
const QColor checkCircle = QColor::fromRgb(43, 43, 50);
const PillButtonStyle buttonStyle{PillButtonStyle::Kind::secondary, 44, 15, false, 20};

// A duration the countdown can run for: every caller passes a fixed positive one.
double countdownSeconds(double duration)
{
    // NaN, infinity, zero and negative values all become 0, so the animation gets a finite length.
    return std::isfinite(duration) && duration > 0 ? duration : 0;
}
} // namespace

ToastView::ToastView(const Toast& toast, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent)
    , m_toast(toast)
    , m_remaining(new AnimatedValue(1, this))
{
    setFont(Theme::sans(textSize));
    QColor shadow = Theme::ink;
    shadow.setAlphaF(0.3f);
    m_shadow = new SoftShadow(this, {shadow, 17, QPointF(0, 14), -1});
    if (m_toast.actionLabel) {
        m_button = new PillButton(buttonStyle, *m_toast.actionLabel, this);
        connect(m_button, &PillButton::clicked, this, [onAction = std::move(onAction)] {
            // Calling an empty std::function throws, so a toast with a label but no action just
            // ignores the press.
            if (onAction)
                onAction();
        });
    }
    // QWidget::update has several overloads; this picks the one without arguments.
    connect(m_remaining, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    // Read as one element: the text and the button's label together.
    setAccessibleName(m_toast.actionLabel ? m_toast.text + QLatin1Char(' ') + *m_toast.actionLabel : m_toast.text);
    setFixedHeight(int(height));
}

double ToastView::remaining() const
{
    return m_remaining->value();
}

qreal ToastView::trailingPadding() const
{
    return m_button ? 8 : 22;
}

QSize ToastView::sizeHint() const
{
    // A text of 300 with a button of 120 gives 10 + 40 + 12 + 300 + 12 + 8 = 382, then 12 + 120
    // more, so 514. A text of 100 without a button gives 196 and is raised to the minimum of 420.
    qreal width = leadingPadding + checkFrame + spacing + Theme::textWidth(m_toast.text, textSize, QFont::Normal) +
                  spacing + trailingPadding();
    if (m_button)
        width += spacing + m_button->sizeHint().width();
    return QSize(int(std::ceil(std::max(width, minimumWidth))), int(height));
}

QRectF ToastView::textRect() const
{
    const qreal left = leadingPadding + checkFrame + spacing;
    // The flexible space before the button is never narrower than the row's spacing.
    const qreal right = m_button ? buttonRect().left() - spacing - spacing : width() - trailingPadding();
    // In the 514-wide example the button starts at 386, so the text runs from 62 to 362, its full
    // 300. In a view too narrow for the text the width stops at 0 instead of turning negative.
    return QRectF(left, 0, std::max<qreal>(0, right - left), height);
}

QRect ToastView::buttonRect() const
{
    // Needs a button: the callers test for one first.
    const QSize size = m_button->sizeHint();
    return QRect(width() - int(trailingPadding()) - size.width(), (int(height) - size.height()) / 2, size.width(),
                 size.height());
}

QString ToastView::shownText() const
{
    // Measured with the same font and rectangle as the drawing, so the shortened text fits where
    // it is painted.
    return QFontMetricsF(font()).elidedText(m_toast.text, Qt::ElideRight, textRect().width());
}

void ToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A view that is hidden and shown again gets another show event; the flag keeps the countdown
    // from starting over.
    if (m_countdownStarted)
        return;
    m_countdownStarted = true;
    m_remaining->animateTo(0, Animation::linear(countdownSeconds(m_toast.duration)));
}

void ToastView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_button)
        m_button->setGeometry(buttonRect());
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The bar is a plain rectangle along the bottom edge; the clip cuts its ends to the curve of
    // the capsule.
    painter.setClipPath(ContinuousShape::capsule(bounds));
    PillButton::paintBackground(painter, bounds, PillButtonStyle::Kind::primary, true);
    if (m_button) {
        QColor bar = Theme::white();
        bar.setAlphaF(0.35f);
        // The bar shrinks towards the left: half way through, a view 420 wide has a bar of 210.
        // Without a button the countdown still runs, but no bar shows it.
        painter.fillRect(QRectF(0, bounds.height() - 3, bounds.width() * remaining(), 3), bar);
    }
    painter.setClipping(false);

    // Centred in the height: (60 - 40) / 2 puts the circle 10 from the top, the same as its
    // distance from the left.
    const QRectF check(leadingPadding, (height - checkFrame) / 2, checkFrame, checkFrame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(checkCircle);
    painter.drawEllipse(check);
    Symbols::paint(painter, check, QStringLiteral("checkmark"), 15, checkColor, QFont::Bold);

    painter.setPen(Theme::white());
    painter.setFont(font());
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}
