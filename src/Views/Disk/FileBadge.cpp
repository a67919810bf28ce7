/*
 * Draws a fixed 44 by 44 rounded square with a type label on it or, without one, a symbol.
 * colors() chooses the fill and the ink from the label alone, and paintEvent() asks it on each
 * paint, so no colour is stored. The outline is drawn last, over the fill and the content.
 */
#include "Views/Disk/FileBadge.h"

#include "Design/ContinuousShape.h"
#include "Design/DiskPalette.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

FileBadge::FileBadge(std::optional<QString> badge, QString symbol, QWidget* parent)
    : QWidget(parent)
    , m_badge(std::move(badge))
    , m_symbol(std::move(symbol))
{
    setFixedSize(sizeHint());
}

// The match is exact and case-sensitive: "ZIP" gets the archive colours, "zip" the white default.
// A missing label matches no family and gets that default too.
FileBadge::Colors FileBadge::colors(const std::optional<QString>& badge)
{
    const QString text = badge.value_or(QString());
    const auto in = [&text](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (text == QLatin1String(s))
                return true;
        return false;
    };
    if (in({"ZIP", "RAR", "7Z", "GZ", "TAR"}))
        return {DiskPalette::archiveSoft, DiskPalette::archiveInk};
    if (in({"PDF", "DOC", "DOCX", "PAGES", "TXT", "RTF"}))
        return {Theme::warnSoft, Theme::warnInk};
    if (in({"KEY", "PPT", "PPTX", "XLS", "XLSX", "CSV"}))
        return {Theme::blueSoft, Theme::blueInk};
    if (in({"MOV", "MP4", "M4V", "AVI", "MKV"}))
        return {Theme::violetSoft, Theme::violetInk};
    if (in({"PNG", "JPG", "JPEG", "HEIC", "GIF"}))
        return {Theme::okSoft, Theme::okInk};
    return {Theme::white(), Theme::inkTertiary};
}

// Symbols other than the download arrow pass through unchanged.
QString FileBadge::shownSymbol(const QString& categorySymbol)
{
    return categorySymbol == QLatin1String("arrow.down.circle") ? QStringLiteral("folder") : categorySymbol;
}

QSize FileBadge::sizeHint() const
{
    return QSize(int(side), int(side));
}

void FileBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(m_badge);
    const QRectF frame(0, 0, side, side);
    const QPainterPath shape = ContinuousShape::roundedRect(frame, 14);
    painter.fillPath(shape, c.background);
    if (m_badge) {
        QFont font = Theme::sans(11.5, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        painter.setFont(font);
        painter.setPen(c.ink);
        painter.drawText(frame, Qt::AlignCenter, *m_badge);
    } else {
        const qreal box = Symbols::box(17);
        const QPixmap pixmap = Symbols::pixmap(shownSymbol(m_symbol), 17, c.ink, QFont::Normal, devicePixelRatioF());
        // The target is in widget units and the source covers the pixmap's own pixels, so a pixmap
        // rendered for a dense screen fills the same centred box.
        painter.drawPixmap(QRectF((side - box) / 2, (side - box) / 2, box, box), pixmap, pixmap.rect());
    }
    ContinuousShape::strokeInside(painter, frame, 14, Theme::white(), 1);
}
