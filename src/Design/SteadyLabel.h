#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A one-line figure that changes at every sample: a new text of the same width is only painted
// again, so the cards around it are not laid out anew; a wider or narrower one asks for its size as
// usual. The text sits at the leading or trailing edge, centred down, in the font and ink given.
class SteadyLabel final : public QWidget {
    Q_OBJECT

public:
    SteadyLabel(const QString& text, const QFont& font, const QColor& ink, Qt::Alignment alignment = Qt::AlignLeft,
                QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int advance(const QString& text) const;

    QString m_text;
    QColor m_ink;
    Qt::Alignment m_alignment;
    int m_width = 0;
};
