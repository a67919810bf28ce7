/*
 * Paints the surface, the picture, the two lines of text and the chip of the row itself, and lays
 * two child columns over that painting for the figures. place() and paintEvent both ask
 * LiveRowLayout::at with the current size and m_compact, which is what keeps the children lined up
 * with the painted parts. New figures go straight to the columns, so the row repaints itself only
 * when its wording or its compact state changes.
 */
#include "Views/Live/RestRow.h"

#include "Design/CapsuleChip.h"
#include "Design/GlassPanel.h"
#include "Design/FittedText.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Live/AppRowModel.h"
#include "Views/Live/LiveRowLayout.h"
#include "Views/Live/UsageColumn.h"

#include <QPainter>

namespace {

const QString title = QStringLiteral("Le système et le reste");

} // namespace

RestRow::RestRow(const QIcon& machine, QWidget* parent)
    : QWidget(parent)
    , m_machine(machine)
    , m_cpu(new UsageColumn(AppRowModel::processor(0, false), this))
    , m_memory(new UsageColumn(AppRowModel::memory(0, false), this))
{
    // The height stays at the one sizeHint gives; its width of 600 is only a preference, since the
    // row may grow or shrink sideways.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral(
        "Ce que le système utilise pour lui-même (noyau, affichage, sécurité…) et les petits programmes qui ne "
        "dépendent d'aucune app. Le système ne laisse pas Sorvel les détailler, et Sorvel n'y touche jamais. Avec "
        "cette ligne, la liste additionnée donne les totaux du haut."));
    setAccessibleName(title);
}

QString RestRow::subtitle() const
{
    return m_includesServices ? QStringLiteral("Système, services du système et petits programmes")
                              : QStringLiteral("Système, affichage, sécurité et petits programmes");
}

void RestRow::setRest(const LiveList::Rest& rest, bool includesServices)
{
    // The columns compare and repaint by themselves, so a new figure needs no update of the row.
    m_cpu->setFigure(AppRowModel::processor(rest.cpu, false));
    m_memory->setFigure(AppRowModel::memory(rest.memory, false));
    if (includesServices != m_includesServices) {
        m_includesServices = includesServices;
        // Only the subtitle depends on this flag, so only the text area is repainted.
        // toAlignedRect rounds outward, so a fractional edge is still covered.
        update(LiveRowLayout::at(size(), m_compact).text.toAlignedRect());
    }
    m_rest = rest;
}

void RestRow::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // A change of m_compact does not alter the widget's size, so no resize event would move the
    // columns.
    place();
    update();
}

QSize RestRow::sizeHint() const
{
    return {600, int(LiveRowLayout::height)};
}

void RestRow::resizeEvent(QResizeEvent*)
{
    place();
}

void RestRow::place()
{
    const LiveRowLayout layout = LiveRowLayout::at(size(), m_compact);
    const int columnHeight = m_cpu->sizeHint().height();
    // Centres a column in its slot by height: with a slot centred at y 32 and a column 28 high,
    // the top is 32 - 14 = 18.
    auto centred = [columnHeight](const QRectF& slot) {
        return QRect(int(slot.left()), int(slot.center().y() - columnHeight / 2.0), int(slot.width()), columnHeight);
    };
    m_cpu->setGeometry(centred(layout.cpu));
    m_memory->setGeometry(centred(layout.memory));
}

void RestRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shape(rect());
    QColor glass = Theme::glass;
    // Scales the theme's own alpha instead of replacing it, so the row stays in proportion if the
    // glass colour changes.
    glass.setAlphaF(float(Theme::glass.alphaF() * Theme::restGlassOpacity));
    GlassPanel::paintSurface(painter, shape, LiveRowLayout::radius, glass);

    const LiveRowLayout layout = LiveRowLayout::at(size(), m_compact);
    if (!m_machine.isNull()) {
        const QRectF picture = layout.icon.adjusted(-2, -2, 2, 2);
        const qreal dpr = devicePixelRatioF();
        // Asks for physical pixels: a picture 44 wide at a ratio of 1.5 asks for 66. The source is
        // the pixmap's whole rectangle, so whatever size comes back fills the picture.
        const QPixmap pixmap = m_machine.pixmap((picture.size() * dpr).toSize());
        painter.drawPixmap(picture, pixmap, QRectF(pixmap.rect()));
    } else {
        Symbols::paint(painter, layout.icon, QStringLiteral("desktopcomputer"), 20, Theme::ink, QFont::Normal);
    }

    const QRectF text = layout.text;
    const qreal titleHeight = 20;
    const qreal noteHeight = 17;
    // The two lines are centred as one block of 37: around a centre at y 32 the title starts at
    // 13.5 and the note at 33.5.
    const qreal top = text.center().y() - (titleHeight + noteHeight) / 2;
    FittedText::draw(painter, QRectF(text.left(), top, text.width(), titleHeight), title,
                     Theme::sans(15, QFont::DemiBold), 1, Qt::AlignLeft, Theme::ink);
    FittedText::draw(painter, QRectF(text.left(), top + titleHeight, text.width(), noteHeight), subtitle(),
                     Theme::sans(13), 1, Qt::AlignLeft, Theme::inkSecondary);

    const CapsuleChip::Style chip = CapsuleChip::rowChip(Theme::control, Theme::inkTertiary);
    const QString chipText = QStringLiteral("Système");
    const QSizeF chipSize = CapsuleChip::chipSize(chip, chipText);
    // Anchored to the right edge of the action slot, so a longer text grows to the left.
    CapsuleChip::paint(painter,
                       QRectF(QPointF(layout.action.right() - chipSize.width(), layout.action.center().y() - chipSize.height() / 2),
                              chipSize),
                       chip, chipText);
}
