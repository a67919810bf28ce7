#pragma once

#include "Design/StyledText.h"

#include <QPointer>
#include <QWidget>

// A section heading: the headline (plain words, then the serif accent) on one line, cut with "…" when
// too long, then at least 12 pt of space and a trailing widget at the far end. 4 pt of padding on each
// side. The headline takes the widget's text colour (its palette's WindowText).
class SectionTitle final : public QWidget {
    Q_OBJECT

public:
    // `trailing` (may be null) becomes the title's child.
    SectionTitle(const QString& plain, const QString& accent, qreal size, QWidget* trailing = nullptr,
                 QWidget* parent = nullptr);

    [[nodiscard]] const StyledText& headline() const { return m_headline; }
    // The headline as drawn at the current width.
    [[nodiscard]] StyledText shownHeadline() const;
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] qreal trailingWidth() const;
    [[nodiscard]] qreal available() const;
    void placeTrailing();

    StyledText m_headline;
    // The headline's natural size, shaped once.
    qreal m_headlineWidth;
    qreal m_headlineHeight;
    QPointer<QWidget> m_trailing;
    // The headline as last cut and shaped: a repaint at the same width draws it as it is.
    mutable qreal m_shownFor = -1;
    mutable StyledText m_shown;
    StyledText::Shaped m_shaped;
    QColor m_shapedColor;
    qreal m_shapedFor = -1;
};
