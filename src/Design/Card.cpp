/*
 * Installs a column without spacing as the panel's own layout, which the widget owns, so callers
 * of content() must not delete it.
 */
#include "Design/Card.h"

#include <QVBoxLayout>

Card::Card(QMargins padding, qreal radius, const QColor& fill, QWidget* parent)
    : GlassPanel(radius, fill, true, parent), m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(padding);
    m_content->setSpacing(0);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
