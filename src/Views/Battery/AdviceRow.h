#pragma once

#include "Stores/BatteryAdvice.h"
#include "Design/Pressable.h"

class AppIconView;
class CheckBox;
class IconCircle;
class QLabel;
class StatusChip;

// One battery saving on the battery page: its tick, its app's icon or its symbol, what it does and
// how much it helps. A click anywhere on its rounded rectangle ticks or unticks it.
class AdviceRow final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal radius = 22;

    AdviceRow(const BatteryAdvice& advice, bool ticked, QWidget* parent = nullptr);

    // Updates the row in place (same identifier, new texts, icon or tick).
    void setAdvice(const BatteryAdvice& advice, bool ticked);
    [[nodiscard]] const QString& adviceID() const { return m_id; }

    [[nodiscard]] CheckBox* checkBox() const { return m_check; }
    // The app's icon, or null when the advice shows its symbol instead.
    [[nodiscard]] AppIconView* appIcon() const;
    [[nodiscard]] IconCircle* symbolCircle() const;
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detail; }
    [[nodiscard]] StatusChip* effectChip() const { return m_effect; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    CheckBox* m_check;
    AppIconView* m_icon;
    IconCircle* m_circle;
    QLabel* m_title;
    QLabel* m_detail;
    StatusChip* m_effect;
};
