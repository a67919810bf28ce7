/*
 * Wraps a QLineEdit in a widget that paints the capsule and the magnifying glass itself. The
 * layout margins and paintEvent() share the same style numbers, so the text starts clear of the
 * symbol; a change to one must be matched in the other.
 */
#include "Views/Settings/SearchField.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

SearchField::SearchField(const QString& placeholder, const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    setFixedHeight(int(std::lround(style.height)));
    auto* row = new QHBoxLayout(this);
    const int padding = int(std::lround(style.padding));
    // Left to right: padding, symbol box rounded up, 10 pt gap. A padding of 16 and a box of 20.3
    // would give 16 + 21 + 10 = 47.
    row->setContentsMargins(padding + int(std::ceil(Symbols::box(style.symbolSize))) + 10, 0, padding, 0);
    m_edit = new QLineEdit;
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(Theme::sans(style.fontSize));
    QPalette palette = m_edit->palette();
    // The base must be transparent, or the edit would cover the capsule painted behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::ink);
    palette.setColor(QPalette::PlaceholderText, Theme::inkSecondary);
    m_edit->setPalette(palette);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(m_edit);
    // Giving focus to the field puts the cursor in the edit.
    setFocusProxy(m_edit);
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::control);
    const double side = Symbols::box(m_style.symbolSize);
    // Centred vertically: a box of 20 in a height of 40 starts at 10.
    const QRectF symbol(m_style.padding, (height() - side) / 2, side, side);
    Symbols::paint(painter, symbol, QStringLiteral("magnifyingglass"), m_style.symbolSize, Theme::inkSecondary,
                   m_style.symbolWeight);
}
