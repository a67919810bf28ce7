#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QLayout>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Design/Overhang.h"

#include <cstdlib>
#include <vector>

// Pictures of what the X server shows, and what the tests check on them. An offscreen render of
// the widgets says what they would draw; these are the window's pixels on the server, so a window
// the desktop shows black (an alpha channel without a compositor, a snapshot drawn over its
// backdrop, a part cut by its window's edge) shows black here too.
namespace ScreenPictures {

// The window's pixels as the X server holds them.
inline QImage ofWindow(const QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the screen shows where the widget is: the root window's pixels, whatever window they come
// from (a short-lived window such as a tooltip may refuse to be read on its own).
inline QImage onScreen(const QWidget& widget)
{
    QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect frame(widget.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), widget.size());
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A widget's rectangle in its window's picture.
inline QRect inWindow(const QWidget& widget)
{
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    const qreal dpr = widget.devicePixelRatioF();
    return QRect(origin * dpr, widget.size() * dpr);
}

// True when every pixel of `region` is within `tolerance` of the first one on each channel: a
// region that should show content shows one flat colour (black, or the bare ground).
inline bool isFlat(const QImage& image, QRect region, int tolerance = 2)
{
    region &= image.rect();
    if (region.isEmpty())
        return true;
    const QRgb first = image.pixel(region.topLeft());
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - qRed(first)) > tolerance || std::abs(qGreen(p) - qGreen(first)) > tolerance
                || std::abs(qBlue(p) - qBlue(first)) > tolerance)
                return false;
        }
    }
    return true;
}

// The share of the region's pixels that are pure black.
inline double blackShare(const QImage& image, QRect region)
{
    region &= image.rect();
    if (region.isEmpty())
        return 0;
    qint64 black = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x)
            black += (line[x] & 0xFFFFFF) == 0 ? 1 : 0;
    }
    return double(black) / double(qint64(region.width()) * region.height());
}

// Why a region that should show content does not, or nothing when it does: one flat colour, or
// mostly black (a surface the server never received, or an alpha channel shown without one).
inline QString contentFault(const QImage& image, QRect region, double blackLimit = 0.25)
{
    if (image.isNull())
        return QStringLiteral("no picture");
    if (isFlat(image, region))
        return QStringLiteral("one flat colour %1").arg(QColor(image.pixel(region.topLeft())).name());
    const double black = blackShare(image, region);
    if (black > blackLimit)
        return QStringLiteral("%1 % black").arg(qRound(black * 100));
    return {};
}

// The rectangle a label's text needs, in its window: the label's own, grown to the height its text
// takes at its width (a label squeezed by its layout draws past its bottom or is cut).
inline QRect textRect(const QLabel& label)
{
    const QRect own(label.mapTo(label.window(), QPoint(0, 0)), label.size());
    const int needed = label.wordWrap() && label.hasHeightForWidth() ? label.heightForWidth(label.width())
                                                                      : label.sizeHint().height();
    const int width = label.wordWrap() ? own.width() : std::max(own.width(), label.sizeHint().width());
    return QRect(own.topLeft(), QSize(width, std::max(own.height(), needed)));
}

// The faults of the texts shown under `root` (or that would show with it): two texts whose rectangles overlap, or a text that
// does not fit inside `frame` (in window coordinates; a null frame, for scrolled content, bounds
// nothing). Labels with no text are left out.
inline QStringList textFaults(const QWidget& root, QRect frame)
{
    std::vector<std::pair<QString, QRect>> texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        texts.emplace_back(label->text(), textRect(*label));
    }
    QStringList faults;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!frame.isNull() && !frame.contains(texts[i].second))
            faults << QStringLiteral("\"%1\" leaves its frame").arg(texts[i].first);
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].second.intersects(texts[j].second))
                faults << QStringLiteral("\"%1\" overlaps \"%2\"").arg(texts[i].first, texts[j].first);
    }
    return faults;
}

// Whether the widget lies inside a scroll area's scrolled content below `root`: such a part may be
// scrolled out of view and is judged by its scroll area instead.
inline bool isScrolledBelow(const QWidget& widget, const QWidget& root)
{
    for (const QWidget* up = widget.parentWidget(); up && up != &root; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            return true;
    return false;
}

// The faults of a card drawn over a window (a dialog): shorter than its content needs, leaving the
// window, or with a part that leaves the card and is cut at its edges. Layers that paint past their
// widget on purpose (shadows) and the rows of scrolled lists are left out.
inline QStringList cutFaults(const QWidget& card)
{
    QStringList faults;
    if (const QLayout* layout = card.layout()) {
        const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(card.width())
                                                       : layout->totalMinimumSize().height();
        if (card.height() < needed)
            faults << QStringLiteral("%1 is %2 tall, its content needs %3")
                          .arg(QLatin1String(card.metaObject()->className()))
                          .arg(card.height())
                          .arg(needed);
    }
    const QRect inWindow(card.mapTo(card.window(), QPoint(0, 0)), card.size());
    if (!card.window()->rect().contains(inWindow))
        faults << QStringLiteral("%1 leaves the window").arg(QLatin1String(card.metaObject()->className()));
    for (const QWidget* part : card.findChildren<QWidget*>()) {
        if (!part->isVisibleTo(&card) || qobject_cast<const Overhang*>(part) || isScrolledBelow(*part, card))
            continue;
        const QRect placed(part->mapTo(&card, QPoint(0, 0)), part->size());
        if (!card.rect().contains(placed))
            faults << QStringLiteral("%1 %2 is cut at the card's edge (%3,%4 %5x%6)")
                          .arg(QLatin1String(part->metaObject()->className()), part->accessibleName())
                          .arg(placed.x())
                          .arg(placed.y())
                          .arg(placed.width())
                          .arg(placed.height());
    }
    return faults;
}

} // namespace ScreenPictures
