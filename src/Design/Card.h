#pragma once

#include "Design/GlassPanel.h"

#include <QMargins>

class QVBoxLayout;

// Padded content stretched to the full width offered, on a glass surface with its shadow. The
// content goes into `content()`, aligned to the leading edge.
class Card final : public GlassPanel {
    Q_OBJECT

public:
    Card(QMargins padding, qreal radius, const QColor& fill, QWidget* parent = nullptr);

    [[nodiscard]] QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content;
};
