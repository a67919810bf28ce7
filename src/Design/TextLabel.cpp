/*
 * Builds a plain-text label whose ink is set as the palette's WindowText, the role QLabel draws
 * its text in; a label made without a parent is the caller's to delete.
 */
#include "Design/TextLabel.h"

#include <QLabel>
#include <QPalette>

namespace TextLabel {

QLabel* make(const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

} // namespace TextLabel
