#pragma once

#include "Design/GlassPanel.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

class PillButton;
class QLabel;

// One permission the first run asks for: its icon, what it is for, whether it is granted (a green
// chip) or a button to grant it, and a row of short reassurances.
class PermissionCard final : public GlassPanel {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QList<QColor> iconColors;
        QColor iconInk;
        QString title;
        QString text;
        QStringList facts;
        QColor fill;
        bool granted = false;
        std::function<void()> action;
    };

    explicit PermissionCard(Content content, QWidget* parent = nullptr);

    [[nodiscard]] const Content& content() const { return m_content; }
    // The "Autoriser" button; none while granted.
    [[nodiscard]] PillButton* grantButton() const { return m_button; }
    [[nodiscard]] QWidget* grantedChip() const { return m_chip; }
    [[nodiscard]] QWidget* textBlock() const { return m_text; }

private:
    Content m_content;
    PillButton* m_button = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_text = nullptr;
};
