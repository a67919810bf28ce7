/*
 * Draws the icon and chips as cached pictures, placed on a fixed canvas that is scaled to the
 * widget. set() only stores the new values and asks for repaints. At paint time paintIcon and
 * paintChip compare their inputs, the scale and the pixel ratio with those kept beside each
 * picture, redraw it on a difference, and pass it to drawSnapped. The glow takes another path: the
 * host calls paintGlow from its own paint event, which is why set() updates the parent as well.
 */
#include "Views/Detail/DetailStage.h"

#include "Design/FloatingChip.h"
#include "Design/IconCircle.h"
#include "Design/IconShadow.h"
#include "Design/Theme.h"
#include "Views/Detail/DetailLayout.h"
#include "Design/StageCanvas.h"
#include "Design/StillLayer.h"

#include <QPainter>

#include <cmath>

namespace {

// A clear picture of the stage's icon or a chip, drawn once and copied at each repaint.
QImage clearPicture(QSize pixels, qreal ratio)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painters on this image work in logical units, so callers scale by the
    // stage's scale alone.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory; without this fill, inked() would find stray pixels.
    image.fill(Qt::transparent);
    return image;
}

void prepareStagePainter(QPainter& painter, qreal scale)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
}

// Canvas positions. The left chips end at x 266 and 252, short of the icon's left edge at 274, and
// the right ones start at 432 and 446, past its right edge at 406. Longer words therefore grow
// away from the icon.
constexpr QPointF leftTopSpot{0, 36};
constexpr qreal leftTopFrame = 266;
constexpr QPointF leftBottomSpot{0, 116};
constexpr qreal leftBottomFrame = 252;
constexpr QPointF memorySpot{432, 30};
constexpr QPointF stateSpot{446, 112};
constexpr qreal memoryDot = 22;
// The chips' tilts, leading-top, leading-bottom, memory and state, in degrees clockwise.
constexpr std::array<qreal, 4> chipRotations{-5, 3, 5, -3};
// Past a chip's turned corners, room for its shadow: its blur and its drop.
constexpr qreal chipShadowRoom = 32;
// Around the icon, room for its shadow's blur and drop.
constexpr qreal iconShadowRoom = 64;
// The shadow drops 26 below the icon, so iconShadowRoom (64) has to cover that drop plus the blur,
// or the cached picture would cut it off.
constexpr IconShadow::Style iconShadow{Theme::stageIconShadowOpacity, 14, {0, 26}};

FloatingChip::Leading memoryDotLeading(bool warm)
{
    // `warm` is captured by value because the painting runs after this function has returned. It
    // changes the colours only, never the size.
    return {QSizeF(memoryDot, memoryDot), [warm](QPainter& painter, const QRectF& frame) {
                QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
                gradient.setColorAt(0, warm ? Theme::peach : Theme::gradientStart);
                gradient.setColorAt(1, warm ? Theme::rose : Theme::gradientEnd);
                painter.setPen(Qt::NoPen);
                painter.setBrush(gradient);
                painter.drawEllipse(frame);
            }, {}};
}

// The pixels of a picture that hold anything; the rest is fully clear.
QRect inked(const QImage& image)
{
    // Reads pixels as QRgb, so the image must be 32-bit with alpha, as clearPicture makes it. With
    // ink only at (2,3) and (5,7), the result spans those two corners inclusively, 4 by 5 pixels.
    // A fully clear image leaves `bottom` at -1 and gives a null rect.
    const int width = image.width(), height = image.height();
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A chip laid in a frame starting at `spot`, against the frame's trailing edge.
QPointF trailingIn(QPointF spot, qreal frame, const QSizeF& chip)
{
    // A 100 x 40 chip at (0,36) in a 266 frame gets its centre at (216,56), so its right edge is
    // at 266. At 140 wide the centre moves to 196 and the edge stays.
    return QPointF(spot.x() + frame - chip.width() / 2, spot.y() + chip.height() / 2);
}

QPointF leadingAt(QPointF spot, const QSizeF& chip)
{
    return QPointF(spot.x() + chip.width() / 2, spot.y() + chip.height() / 2);
}

} // namespace

DetailStage::DetailStage(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DetailStage::set(StageGlow glow, const StageChips& chips, const DetailIcon& icon)
{
    // Icons compare by cache key, so the same image loaded afresh counts as a change. The pictures
    // are not dropped here; the next paint finds out which ones are stale.
    if (glow == m_glow && chips == m_chips && icon == m_icon)
        return;
    m_glow = glow;
    m_chips = chips;
    m_icon = icon;
    update();
    // The glow reaches past the stage, onto the hero behind it.
    if (parentWidget())
        parentWidget()->update();
}

qreal DetailStage::scale() const
{
    return StageCanvas::scale(width());
}

QPointF DetailStage::leftTopCenter(const QString& text)
{
    return trailingIn(leftTopSpot, leftTopFrame, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QPointF DetailStage::leftBottomCenter(const QString& text)
{
    return trailingIn(leftBottomSpot, leftBottomFrame, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QPointF DetailStage::memoryCenter(const QString& text)
{
    // Measured with the cool dot whatever the chip shows, since both dots have the same size.
    return leadingAt(memorySpot, FloatingChip::chipSize(text, FloatingChip::Size::large, memoryDotLeading(false)));
}

QPointF DetailStage::stateCenter(const QString& text)
{
    return leadingAt(stateSpot, FloatingChip::chipSize(text, FloatingChip::Size::medium));
}

QRectF DetailStage::canvasRect() const
{
    const qreal s = scale();
    // At width 340 the scale is 0.5 and the canvas is (0, 14, 340, 94). At 690 the scale is
    // already 1 but the screen still counts as narrow, giving (5, 14, 680, 188).
    const qreal top = width() < DetailLayout::wideFrom ? narrowTop : 0;
    return QRectF((width() - StageCanvas::width * s) / 2, top, StageCanvas::width * s, canvasHeight * s);
}

int DetailStage::heightForWidth(int width) const
{
    // Must use the same top and scale as canvasRect(), or the canvas would not fit the height
    // given. Width 500 needs 14 + 138.2, rounded up to 153.
    const qreal top = width < DetailLayout::wideFrom ? narrowTop : 0;
    return int(std::ceil(top + canvasHeight * StageCanvas::scale(width)));
}

QSize DetailStage::sizeHint() const
{
    return QSize(int(StageCanvas::width), int(canvasHeight));
}

void DetailStage::paintGlow(QPainter& painter, const QWidget* host) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // `host` must be an ancestor for mapTo. The move comes before the scaling because it is in the
    // host's units, while glowRect is in canvas units.
    painter.translate(QPointF(mapTo(host, QPoint(0, 0))) + canvasRect().topLeft());
    painter.scale(scale(), scale());
    // The same few glows behind every solutions screen: copied, not filled again at each paint.
    StillLayer::paint(painter, glowRect, QStringLiteral("stage glow %1").arg(int(m_glow)),
                      [this](QPainter& layer, const QRectF& square) { StageGlows::paint(layer, square, m_glow); });
    painter.restore();
}

void DetailStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The icon and the chips are copied in whole device pixels, off the canvas's scale.
    paintIcon(painter);
    // Painted after the icon, so a chip that overlaps it lies on top. An absent chip is skipped,
    // and its slot keeps the last picture for when the same words return.
    if (m_chips.leftTop)
        paintChip(painter, leftTopSlot, *m_chips.leftTop, Theme::ink, Theme::chipFill, false);
    if (m_chips.leftBottom)
        paintChip(painter, leftBottomSlot, *m_chips.leftBottom, Theme::ink, Theme::chipFill, false);
    if (m_chips.memory)
        paintChip(painter, memorySlot, *m_chips.memory, Theme::ink, Theme::chipFill, m_chips.memoryWarm);
    if (m_chips.state)
        paintChip(painter, stateSlot, m_chips.state->text, m_chips.state->ink, m_chips.state->fill, false);
}

void DetailStage::paintIcon(QPainter& painter)
{
    const qreal s = scale();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    IconPicture& picture = m_iconPicture;
    // Everything the picture depends on has to be compared here and stored below; an input left
    // out would keep showing an outdated icon. The canvas's position is not one of them, so
    // widening a stage already at full scale reuses the picture.
    if (picture.image.isNull() || !(picture.icon == m_icon) || picture.scale != s || picture.ratio != ratio) {
        const QRectF area = iconRect.adjusted(-iconShadowRoom, -iconShadowRoom, iconShadowRoom, iconShadowRoom);
        // The area is 132 + 2 x 64 = 260 a side, so scale 1 at ratio 2 gives 521 pixels, the extra
        // one being spare for rounding.
        const QSize pixels(int(std::ceil(area.width() * s * ratio)) + 1, int(std::ceil(area.height() * s * ratio)) + 1);
        picture.image = clearPicture(pixels, ratio);
        {
            QPainter iconPainter(&picture.image);
            prepareStagePainter(iconPainter, s);
            // Shifts canvas coordinates into the picture: the icon's corner at (274,18) lands at
            // (64,64).
            iconPainter.translate(-area.topLeft());
            if (m_icon.kind == DetailIcon::Kind::app) {
                IconShadow::paint(iconPainter, iconRect, m_icon.icon, m_icon.placeholder, iconShadow, iconShadow.offset);
                AppIconView::paint(iconPainter, iconRect, m_icon.icon, m_icon.placeholder);
            } else if (!m_icon.icon.isNull()) {
                IconShadow::paint(iconPainter, iconRect, m_icon.icon, AppIconView::Placeholder::app, iconShadow,
                                  iconShadow.offset);
                m_icon.icon.paint(&iconPainter, iconRect.toRect());
            } else {
                // Neither a row nor an image: a 104 circle around the icon's centre (340,84), so
                // its corner is at (288,32).
                const QRectF circle(iconRect.center() - QPointF(fallbackCircle / 2, fallbackCircle / 2),
                                    QSizeF(fallbackCircle, fallbackCircle));
                IconCircle::paint(iconPainter, circle, m_icon.symbol, fallbackSymbol, Theme::fallbackIconFill,
                                  Theme::lavenderInk, QFont::Normal);
            }
        }
        picture.icon = m_icon;
        picture.scale = s;
        picture.ratio = ratio;
        picture.topLeft = area.topLeft();
        picture.inked = inked(picture.image);
    }
    drawSnapped(painter, picture.image, picture.inked, canvasRect().topLeft() + picture.topLeft * s, ratio);
}

void DetailStage::drawSnapped(QPainter& painter, const QImage& image, const QRect& inked, QPointF at, qreal ratio)
{
    // On a whole device pixel, so the copy is one plain blend; the clear margin kept for the turn
    // and the shadow would blend to nothing, so it is left out.
    const QPointF corner(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio);
    // `inked` is in image pixels and the target in logical units, hence the division. At ratio 2,
    // x 10.3 snaps to 10.5, and ink starting at pixel 10 is drawn at 15.5.
    if (!inked.isEmpty())
        painter.drawImage(corner + QPointF(inked.topLeft()) / ratio, image, inked);
}

void DetailStage::paintChip(QPainter& painter, Slot slot, const QString& text, const QColor& ink, const QColor& fill,
                            bool warm)
{
    using Size = FloatingChip::Size;
    // Has to match the size used by the slot's centre function, or the chip would be placed by the
    // wrong measurements.
    const Size size = slot == memorySlot ? Size::large : Size::medium;
    const qreal rotation = chipRotations[slot];
    const FloatingChip::Leading leading = slot == memorySlot ? memoryDotLeading(warm) : FloatingChip::Leading{};
    const qreal s = scale();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    ChipPicture& picture = m_pictures[slot];
    if (picture.image.isNull() || picture.text != text || picture.ink != ink || picture.fill != fill
        || picture.warm != warm || picture.scale != s || picture.ratio != ratio) {
        QPointF center;
        switch (slot) {
        case leftTopSlot: center = leftTopCenter(text); break;
        case leftBottomSlot: center = leftBottomCenter(text); break;
        case memorySlot: center = memoryCenter(text); break;
        default: center = stateCenter(text); break;
        }
        // Room for the turned corners and the shadow under the chip.
        const QSizeF chip = FloatingChip::chipSize(text, size, leading);
        // Half the bounding box of the turned chip, plus shadow room. A 100 x 40 chip turned by 5
        // degrees needs about 51.6 + 32 across and 24.3 + 32 down. The absolute value works
        // because a tilt either way needs the same box.
        const qreal turn = std::abs(rotation) * M_PI / 180;
        const qreal reach = chipShadowRoom;
        const QSizeF half((chip.width() * std::cos(turn) + chip.height() * std::sin(turn)) / 2 + reach,
                          (chip.width() * std::sin(turn) + chip.height() * std::cos(turn)) / 2 + reach);
        picture.topLeft = center - QPointF(half.width(), half.height());
        const QSize pixels(int(std::ceil(2 * half.width() * s * ratio)) + 1, int(std::ceil(2 * half.height() * s * ratio)) + 1);
        picture.image = clearPicture(pixels, ratio);
        {
            QPainter chipPainter(&picture.image);
            prepareStagePainter(chipPainter, s);
            // The chip's centre is the picture's middle, which matches topLeft being the canvas
            // centre less `half`.
            FloatingChip::paint(chipPainter, QPointF(half.width(), half.height()), text, size, ink, fill, rotation,
                                leading);
        }
        picture.text = text;
        picture.ink = ink;
        picture.fill = fill;
        picture.warm = warm;
        picture.scale = s;
        picture.ratio = ratio;
        // Scanned once per redraw, after chipPainter has ended with its block, so repaints from
        // the cache skip the scan.
        picture.inked = inked(picture.image);
    }
    // topLeft is kept in canvas units and is scaled and offset only here, as for the icon.
    drawSnapped(painter, picture.image, picture.inked, canvasRect().topLeft() + picture.topLeft * s, ratio);
}
