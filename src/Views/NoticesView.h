#pragma once

#include "Views/Stores.h"

#include <QWidget>

class InboxCard;
class PillButton;
class QVBoxLayout;

// The notices screen: every notice of the inbox, newest first, or a reassuring card when there is
// none. Each visit marks every notice read a second later, however short the visit.
class NoticesView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double markReadDelay = 1.0;

    // settingsAvailable: whether the settings screen has a page to open.
    NoticesView(const Stores& stores, bool settingsAvailable, QWidget* parent = nullptr);

    [[nodiscard]] PillButton* settingsButton() const { return m_settings; }
    [[nodiscard]] QList<InboxCard*> cards() const;
    [[nodiscard]] QWidget* emptyCard() const { return m_empty; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Stores m_stores;
    PillButton* m_settings;
    QVBoxLayout* m_list;
    QWidget* m_empty = nullptr;
};
