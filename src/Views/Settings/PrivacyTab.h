#pragma once

#include <QWidget>

class CardRow;

// The privacy tab: fixed statements of what the app measures, what it never does, and that nothing
// leaves the machine. It reads nothing and changes nothing.
class PrivacyTab final : public QWidget {
    Q_OBJECT

public:
    explicit PrivacyTab(QWidget* parent = nullptr);

    [[nodiscard]] CardRow* lists() const { return m_lists; }

private:
    CardRow* m_lists;
};
