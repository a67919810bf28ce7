/*
 * Shows a titled card whose curve is replaced when set() gets new content. Old and new content are
 * compared, so that only what differs is redone: the title widget, the range's visibility, the
 * curve's shape or just its picture. The shape is worked out from the values and the size, and a
 * picture of it is reused from paint to paint until something clears it.
 */
#include "Views/Detail/CurveCard.h"

#include "Design/CurveShape.h"
#include "Design/SectionTitle.h"
#include "Design/SteadyLabel.h"
#include "Design/StillLayer.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The curve, or the word that stands for it. The curve's shape is worked out when its values or
// its size change, not at each paint.
class CurveArea final : public QWidget {
public:
    explicit CurveArea(const CurveContent& content)
        : m_content(content)
    {
        setFixedHeight(int(CurveCard::areaHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(content.accessibility);
    }

    void set(const CurveContent& content)
    {
        const bool reshape = content.values != m_content.values || content.maxValue != m_content.maxValue;
        // A new palette needs a new picture but not a new shape.
        const bool repaint = reshape || content.palette != m_content.palette;
        if (content.accessibility != m_content.accessibility)
            setAccessibleName(content.accessibility);
        m_content = content;
        // An empty size can't match that of an area being painted, so the next paint works the
        // shape out again, at the size the area has by then.
        if (reshape)
            m_shapeSize = QSize();
        if (repaint) {
            m_picture.clear();
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A curve needs two points. The kept shape and picture are left untouched while the word
        // stands in.
        if (m_content.values.size() < 2) {
            painter.setFont(Theme::sans(13));
            painter.setPen(Theme::inkSecondary);
            painter.drawText(rect(), Qt::AlignCenter, CurveCard::placeholder());
            return;
        }
        // A resize ends up here too, as the stored size no longer matches. The picture must go
        // with the shape, or the old curve would still be painted.
        if (m_shapeSize != size()) {
            m_shape = CurveShape::geometry(m_content.values, m_content.maxValue, QRectF(rect()));
            m_shapeSize = size();
            m_picture.clear();
        }
        // The page repaints around the curve far more often than its readings change.
        m_picture.paint(painter, QRectF(rect()), [this](QPainter& layer, const QRectF&) {
            CurveShape::paint(layer, m_shape, m_content.palette);
        });
    }

private:
    CurveContent m_content;
    CurveShape::Geometry m_shape;
    QSize m_shapeSize;
    StillLayer::Picture m_picture;
};

} // namespace

CurveCard::CurveCard(const CurveContent& content, QWidget* footer, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_content(content)
    , m_column(new QVBoxLayout(this))
    , m_range(new SteadyLabel(QString(), Theme::numberFont(12.5), Theme::inkSecondary))
    , m_area(new CurveArea(content))
    , m_footer(footer)
{
    m_column->setContentsMargins(22, 18, 22, 14);
    m_column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // Made from the content that m_content already holds, so the set() at the end finds the same
    // title and doesn't replace it.
    m_title = new SectionTitle(content.plain, content.accent, 17);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_range, 0, Qt::AlignVCenter);
    m_column->addLayout(titleRow);
    m_column->addSpacing(10);
    m_column->addWidget(m_area);
    if (footer)
        m_column->addWidget(footer);
    m_column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    set(content);
}

QString CurveCard::placeholder()
{
    return QStringLiteral("La courbe se dessine au fil des mesures…");
}

void CurveCard::set(const CurveContent& content)
{
    if (content.plain != m_content.plain || content.accent != m_content.accent) {
        auto* title = new SectionTitle(content.plain, content.accent, 17);
        // The title row is found as the column's first item, where the constructor put it; adding
        // anything above it would break this cast.
        static_cast<QHBoxLayout*>(m_column->itemAt(0)->layout())->replaceWidget(m_title, title);
        // Hidden at once, since deleteLater() leaves the old title a child of the card until the
        // event loop runs.
        m_title->hide();
        m_title->deleteLater();
        m_title = title;
    }
    m_content = content;
    m_range->setText(content.range.value_or(QString()));
    // isVisibleTo() tells whether the label would show along with the card. isVisible() would say
    // no on a card that isn't on screen yet, whatever the label's own setting.
    if (m_range->isVisibleTo(this) != content.range.has_value())
        m_range->setVisible(content.range.has_value());
    static_cast<CurveArea*>(m_area)->set(content);
}

void CurveCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassPanel::paintSurface(painter, rect(), radius(), GlassPanel::fill());
}
