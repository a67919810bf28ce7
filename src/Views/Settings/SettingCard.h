#pragma once

#include "Design/GlassPanel.h"

#include <QString>

#include <optional>

class IconCircle;
class QLabel;
class QVBoxLayout;

// One option of the general tab on a glass card: its symbol in a white circle with the accessory (a
// switch, or nothing) at the far end of that row, then the category, the title, the optional detail and
// the extra content under them. The card fills all the room its row gives it, content at the top.
class SettingCard final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr double iconSize = 48;

    SettingCard(const QString& symbol, const QString& category, const QString& title,
                const std::optional<QString>& detail, QWidget* accessory = nullptr, QWidget* extra = nullptr,
                QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    [[nodiscard]] QLabel* categoryLabel() const { return m_category; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detail; }
    [[nodiscard]] IconCircle* icon() const { return m_icon; }

private:
    IconCircle* m_icon;
    QLabel* m_category;
    QLabel* m_title;
    QLabel* m_detail = nullptr;
};
