#pragma once

#include "Design/WrappedText.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class CapsuleChip;
class HeaderPill;
class PulsingDot;

// The top of the live page: the "updated each second" pill with its pulsing dot and, once an app was
// quit from the page, the chip of the memory it freed; then the headline (two lines at most, shrinking
// to 0.8) and the subtitle, centred.
class LiveHeader final : public QWidget {
    Q_OBJECT

public:
    explicit LiveHeader(QWidget* parent = nullptr);

    // The date of the sample on show (none before the first): the dot pulses when it changes.
    void setSampleDate(std::optional<QDateTime> date);
    void setFreed(uint64_t bytes);

    [[nodiscard]] CapsuleChip* freedChip() const { return m_freed; }
    [[nodiscard]] HeaderPill* pill() const { return m_pill; }
    [[nodiscard]] int headlineLines() const { return m_headline.lineCount(); }
    [[nodiscard]] qreal headlineScale() const { return m_headline.scale(); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    PulsingDot* m_dot;
    HeaderPill* m_pill;
    CapsuleChip* m_freed;
    mutable WrappedText m_headline;
    mutable WrappedText m_subtitle;
};
