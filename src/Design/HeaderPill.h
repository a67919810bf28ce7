#pragma once

#include <QPointer>
#include <QWidget>

// A translucent capsule 28 pt tall: a leading widget (a dot, an icon, the pulsing live dot), then a
// short figure in the number font 13 pt medium, Theme::inkSoft. Padding 10 pt before, 12 pt after.
class HeaderPill final : public QWidget {
    Q_OBJECT

public:
    // `leading` (may be null) becomes the pill's child.
    explicit HeaderPill(const QString& text, QWidget* leading = nullptr, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QWidget* leading() const { return m_leading; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] qreal textLeft() const;
    void placeLeading();

    QString m_text;
    QPointer<QWidget> m_leading;
    mutable qreal m_textWidth = -1; // measured once per text and font: layouts ask at every pass
};
