/*
 * Turns one meter reading into a finished tile, entirely in the constructor: nothing here changes
 * the labels or the bar afterwards, so a new reading needs a new tile. The static functions choose
 * the texts, the constructor stacks them above the bar, and the base class paints the card behind.
 */
#include "Views/MenuBar/MeterTile.h"

#include "Core/Format.h"
#include "Design/GradientBar.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr qreal labelSize = 12.5;
constexpr qreal figureSize = 22;
constexpr qreal figureKerning = -0.44;
constexpr qreal secondarySize = 12.5;
constexpr qreal barHeight = 5;

QLabel* text(const QString& value, const QFont& font, const QColor& color)
{
    return TextLabel::make(value, font, color);
}

} // namespace

MeterTile::MeterTile(const Meter& meter, QWidget* parent)
    : PanelTile(parent)
{
    setAccessibleName(meter.label + QStringLiteral(" ") + mainFigure(meter));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(text(meter.label, Theme::sans(labelSize), Theme::inkSecondary));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(4);
    QFont figureFont = Theme::numberFont(figureSize, QFont::DemiBold);
    figureFont.setLetterSpacing(QFont::AbsoluteSpacing, figureKerning);
    m_figure = text(mainFigure(meter), figureFont, Theme::ink);
    // Both texts sit on a common baseline, so the 22 pt figure and the 12.5 pt text beside it read
    // as one line.
    row->addWidget(m_figure, 0, Qt::AlignBaseline);
    const QString secondary = secondaryText(meter);
    // Without a secondary text no label is created and m_secondary stays null, so users of
    // secondaryLabel() must test it.
    if (!secondary.isEmpty()) {
        m_secondary = text(secondary, Theme::numberFont(secondarySize),
                           meter.tone == Tone::warn ? Theme::warnText : Theme::inkSecondary);
        row->addWidget(m_secondary, 0, Qt::AlignBaseline);
    }
    row->addStretch(1);
    column->addLayout(row);
    // The stretch absorbs extra height and keeps the bar at the bottom; the 8 below it is the gap
    // that remains when there is none.
    column->addStretch(1);
    column->addSpacing(8);
    auto* bar = new GradientBar(meter.fraction, barHeight, meter.tone == Tone::warn, Theme::trackSmall);
    column->addWidget(bar);
}

QString MeterTile::mainFigure(const Meter& meter)
{
    return meter.kind == Meter::Kind::heat ? meter.status : meter.value;
}

QString MeterTile::secondaryText(const Meter& meter)
{
    switch (meter.kind) {
    case Meter::Kind::cpu: return meter.tone == Tone::warn ? meter.status.toLower() : QString();
    // Works on a copy of the unit: "/ 16", a no-break space and "Go" would become "/ 16". With an
    // ordinary space before "Go" nothing would be removed.
    case Meter::Kind::memory: return QString(meter.unit).remove(Format::nbsp + QStringLiteral("Go"));
    case Meter::Kind::disk: return meter.unit;
    case Meter::Kind::heat: return {};
    }
    return {};
}
