/*
 * Paints a result's two text lines and gives the right edge to at most one item: a child button, a
 * child chip or painted text. The constructor picks that item once from the row's own copy of the
 * result, so a changed result needs a new row. resizeEvent places the child, and paintEvent reads
 * the child's position back to know where the texts must stop.
 */
#include "Views/Battery/ResultRow.h"

#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal titleSize = 16.5;
constexpr qreal detailSize = 14;
constexpr qreal undoneSize = 14.5;
constexpr int trailingGap = 8 + 14; // the spacer's least width and the row's spacing
const QString undoneText = QStringLiteral("Annulé");

} // namespace

ResultRow::ResultRow(const BatteryAdvisor::Result& result, QWidget* parent)
    : QWidget(parent)
    , m_result(result)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The order decides: undone wins over an undo label, and a label over a failure. A failed
    // result that can still be undone therefore shows the button and no chip.
    if (m_result.undone) {
        // Only the text "Annulé", painted below.
    } else if (m_result.undoLabel) {
        m_undo = new PillButton({PillButtonStyle::Kind::muted, 38, 14.5, false, 18.0}, *m_result.undoLabel, this);
        connect(m_undo, &QAbstractButton::clicked, this, [this] { Q_EMIT undoRequested(m_result.id); });
    } else if (!m_result.ok) {
        m_failed = new StatusChip(QStringLiteral("Non fait"), Tone::warn, false, 12.5, this);
    }
}

qreal ResultRow::opacity() const
{
    return m_result.undone ? Theme::undoneRowOpacity : 1.0;
}

QWidget* ResultRow::trailing() const
{
    return m_undo ? static_cast<QWidget*>(m_undo) : m_failed;
}

QRectF ResultRow::undoneTextRect() const
{
    if (!m_result.undone)
        return {};
    const qreal w = QFontMetricsF(Theme::sans(undoneSize)).horizontalAdvance(undoneText);
    return {width() - w, 0, w, qreal(height())};
}

QSize ResultRow::sizeHint() const
{
    const QFontMetricsF title(Theme::sans(titleSize));
    const QFontMetricsF detail(Theme::sans(detailSize));
    // The 1 is the gap between the two lines, repeated in paintEvent. Change both together, or the
    // texts no longer fit the height asked for here.
    qreal texts = title.height() + 1 + detail.height();
    if (QWidget* widget = trailing())
        texts = std::max(texts, qreal(widget->sizeHint().height()));
    return {400, int(std::ceil(texts))};
}

void ResultRow::resizeEvent(QResizeEvent*)
{
    if (QWidget* widget = trailing()) {
        const QSize size = widget->sizeHint();
        // Flush right and centred in height: a child 38 high in a row 44 high gets y = 3.
        widget->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }
}

void ResultRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    qreal right = width();
    if (QWidget* widget = trailing())
        right = widget->x();
    else if (m_result.undone)
        right = undoneTextRect().left();
    // In a row 400 wide with a child 100 wide, right is 300 and the texts get 278. Without a
    // trailing item no gap is taken off, and the floor of 0 keeps a very narrow row from asking
    // for a negative width.
    const qreal textWidth = std::max<qreal>(0, right - (m_undo || m_failed || m_result.undone ? trailingGap : 0));

    const QFont titleFont = Theme::sans(titleSize);
    const QFont detailFont = Theme::sans(detailSize);
    const QFontMetricsF title(titleFont);
    const QFontMetricsF detail(detailFont);
    const qreal block = title.height() + 1 + detail.height();
    const qreal top = (height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::ink);
    painter.drawText(QRectF(0, top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(m_result.title, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(0, top + title.height() + 1, textWidth, detail.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     detail.elidedText(m_result.detail, Qt::ElideRight, textWidth));
    if (m_result.undone) {
        painter.setFont(Theme::sans(undoneSize));
        // Drawn with the secondary ink still set from the detail line.
        painter.drawText(undoneTextRect(), Qt::AlignRight | Qt::AlignVCenter, undoneText);
    }
}
