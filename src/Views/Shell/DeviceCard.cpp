/*
 * Paints the machine's card by hand and opens a popup with its details on a click. The machine's
 * description is copied in at construction, and both the painted lines and the popup read that
 * copy. A click runs toggleDetails, which closes a visible popup or builds a new one; the popup
 * deletes itself on closing, and its destroyed signal resets m_details. The popup takes its size
 * from its content, so it is sized first and then placed beside the card.
 */
#include "Views/Shell/DeviceCard.h"

#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/GlassPanel.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Shell/MachineDetailsView.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal padding = 10;
constexpr qreal iconFrame = 38;
constexpr qreal symbolSize = 16;
constexpr qreal spacing = 10;
constexpr qreal nameSize = 14;
constexpr qreal detailSize = 12.5;
constexpr qreal smallestDetail = 0.8; // the second line shrinks this far before it is cut
constexpr double fillOpacity = 0.75;
constexpr qreal popupRadius = 16;

// Keeps a window cut to its rounded card whatever size its content gives it.
class RoundedCut final : public QObject {
public:
    // The filter is a child of the window it watches and goes with it. It must be in place before
    // the window is first shown, to catch the first resize.
    explicit RoundedCut(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            const QPainterPath shape = ContinuousShape::roundedRect(QRectF(window->rect()), popupRadius);
            window->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        // The event is passed on: the window still has to handle its own resize.
        return false;
    }
};

} // namespace

DeviceCard::DeviceCard(const MachineInfo& info, QWidget* parent)
    : Pressable(parent)
    , m_info(info)
{
    // The card's text is painted, not held in labels, so a screen reader gets it from the
    // accessible name.
    setToolTip(info.tooltip());
    setAccessibleName(info.tooltip());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(iconFrame + 2 * padding));
    connect(this, &QAbstractButton::clicked, this, &DeviceCard::toggleDetails);
}

// Divides the bytes by 2^30 and rounds: 16777216000 bytes are 15.625 GiB, shown as 16. With the
// year 2021 the line reads "2021 · 16 Go de mémoire"; without a year the memory stands alone.
QString DeviceCard::detail(const MachineInfo& info)
{
    const double gib = double(info.memory) / 1073741824.0;
    const QString memory = QString::number(std::llround(gib)) + Format::nbsp + QStringLiteral("Go de mémoire");
    if (info.year)
        return *info.year + QStringLiteral(" · ") + memory;
    return memory;
}

QSize DeviceCard::sizeHint() const
{
    return {204, int(iconFrame + 2 * padding)};
}

void DeviceCard::toggleDetails()
{
    // A closed popup waits for its deferred deletion, so m_popup can still be set with nothing on
    // screen: visibility decides, not the pointer alone.
    if (m_popup && m_popup->isVisible()) {
        m_popup->close();
        return;
    }
    // A popup card that the system closes on any click elsewhere, opening to the right of the sidebar.
    auto* popup = new GlassPanel(popupRadius, Theme::surface, false);
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // A window with an alpha channel shows black where it is clear on a desktop without a compositor:
    // the popup is opaque and cut to its card's shape instead.
    popup->setAttribute(Qt::WA_TranslucentBackground, false);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MachineDetailsView(m_info));
    new RoundedCut(popup);
    // Sized before the move, which centres it on the card by its height: a popup 200 high beside
    // the card 58 high starts 71 above the card's top.
    popup->adjustSize();
    const QPoint trailing = mapToGlobal(QPoint(width() + 8, height() / 2));
    popup->move(trailing.x(), trailing.y() - popup->height() / 2);
    // With the card as context, the connection is dropped if the card goes before the popup.
    connect(popup, &QObject::destroyed, this, [this] { m_details = false; });
    m_popup = popup;
    m_details = true;
    popup->show();
}

void DeviceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    painter.fillPath(ContinuousShape::roundedRect(card, radius), Theme::white(fillOpacity));
    ContinuousShape::strokeInside(painter, card, radius, Theme::white(), 1);

    const QRectF icon(padding, padding, iconFrame, iconFrame);
    painter.setPen(Qt::NoPen);
    QLinearGradient gradient = Theme::lavenderGradient();
    // ObjectMode measures the gradient in fractions of the painted shape, so 0 to 1 covers the
    // circle.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    painter.setBrush(gradient);
    painter.drawEllipse(icon);
    Symbols::paint(painter, icon, m_info.isLaptop ? QStringLiteral("laptopcomputer") : QStringLiteral("desktopcomputer"),
                   symbolSize, Theme::lavenderInk);

    const qreal left = icon.right() + spacing;
    // On a card 204 wide the text starts at 58 and has 136 left.
    const qreal width = card.width() - left - padding;
    const QFont nameFont = Theme::sans(nameSize, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    QFont detailFont = Theme::sans(detailSize);
    const QString second = detail(m_info);
    const qreal natural = QFontMetricsF(detailFont).horizontalAdvance(second);
    if (natural > width && width > 0)
        detailFont.setPointSizeF(detailFont.pointSizeF() * std::max(smallestDetail, width / natural));
    // Measured after the shrinking, so that both lines stay centred on the icon as one block.
    const QFontMetricsF detailMetrics(detailFont);
    const qreal total = nameMetrics.height() + detailMetrics.height();
    const qreal top = icon.center().y() - total / 2;

    painter.setFont(nameFont);
    painter.setPen(Theme::ink);
    painter.drawText(QRectF(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_info.shortName, Qt::ElideRight, width));
    painter.setFont(detailFont);
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(left, top + nameMetrics.height(), width, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(second, Qt::ElideRight, width));
}
