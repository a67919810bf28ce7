#pragma once

#include "System/ProtectedApp.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class Pressable;

// One protected app in the card's flow: its icon (when it has one), its name on one line and a white
// circle with a cross that removes the protection, on a light capsule 40 pt high.
class AppChip final : public QWidget {
    Q_OBJECT

public:
    static constexpr double chipHeight = 40;
    static constexpr double removeSize = 28;
    static constexpr double iconSide = 22;

    // The icon is read once, here, by whoever builds the chip.
    AppChip(const ProtectedApp& app, const std::optional<QIcon>& icon, std::function<void()> onRemove,
            QWidget* parent = nullptr);

    [[nodiscard]] const ProtectedApp& app() const { return m_app; }
    [[nodiscard]] bool hasIcon() const { return m_icon.has_value(); }
    [[nodiscard]] Pressable* removeButton() const { return m_remove; }
    [[nodiscard]] static QString removeLabel(const QString& name);

    [[nodiscard]] QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QRectF nameRect() const;

    ProtectedApp m_app;
    std::optional<QIcon> m_icon;
    Pressable* m_remove;
    QSize m_size; // the name is measured once
};
