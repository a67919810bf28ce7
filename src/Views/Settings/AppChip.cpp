/*
 * Draws a capsule whose width is fixed at construction from the measured name, and reports clicks
 * on its round button through a callback. The constructor, nameRect and paintEvent share the same
 * paddings and the same font, so a change to one has to be made in the others.
 */
#include "Views/Settings/AppChip.h"

#include "Design/ContinuousShape.h"
#include "Design/Pressable.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr double leading = 10;
constexpr double trailing = 6;
constexpr double gap = 8;

class RemoveButton final : public Pressable {
public:
    explicit RemoveButton(QWidget* parent)
        : Pressable(parent)
    {
        setFixedSize(int(AppChip::removeSize), int(AppChip::removeSize));
    }

protected:
    // The same ellipse that paintEvent fills, so the area that answers and the disc on screen stay
    // alike.
    QPainterPath hitShape() const override
    {
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        return circle;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::surface);
        painter.drawEllipse(QRectF(rect()));
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("xmark"), 10, Theme::ink, QFont::Bold);
    }
};

} // namespace

// A null icon counts as none, so no room is kept for it. An empty onRemove is allowed, and a click
// then does nothing.
AppChip::AppChip(const ProtectedApp& app, const std::optional<QIcon>& icon, std::function<void()> onRemove,
                 QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_icon(icon && !icon->isNull() ? icon : std::nullopt)
    , m_remove(new RemoveButton(this))
{
    const QString label = removeLabel(app.name);
    // The name comes from the app's own entry: shown as typed, never as markup.
    m_remove->setToolTip(Qt::convertFromPlainText(label));
    m_remove->setAccessibleName(label);
    connect(m_remove, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    const double name = QFontMetricsF(Theme::sans(15)).horizontalAdvance(app.name);
    const double image = m_icon ? iconSide + gap : 0;
    // With an icon and a name 60.4 wide: 10 + 22 + 8 + 60.4 + 8 + 28 + 6 = 142.4, rounded up to
    // 143. Rounding down would leave the name less room than it measures.
    m_size = QSize(int(std::ceil(leading + image + name + gap + removeSize + trailing)), int(chipHeight));
    setFixedSize(m_size);
    // In that chip of 143 the button sits at x 109 and y 6.
    m_remove->move(int(width() - trailing - removeSize), int((chipHeight - removeSize) / 2));
}

QString AppChip::removeLabel(const QString& name)
{
    return QStringLiteral("Retirer ") + name;
}

// Takes the constructor's sum apart again: 143 wide with an icon gives x 40 and a width of 61,
// enough for the 60.4 measured.
QRectF AppChip::nameRect() const
{
    const double x = leading + (m_icon ? iconSide + gap : 0);
    return {x, 0, width() - x - gap - removeSize - trailing, double(chipHeight)};
}

void AppChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::control);
    if (m_icon) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(leading, (chipHeight - iconSide) / 2, iconSide, iconSide);
        m_icon->paint(&painter, frame.toRect());
    }
    painter.setFont(Theme::sans(15));
    painter.setPen(Theme::ink);
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_app.name);
}
