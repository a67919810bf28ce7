#pragma once

#include <QWidget>

class Clock;
class InboxCard;
class InboxStore;
class PillButton;
class QVBoxLayout;
class Router;
class Timers;

// The notices screen: every notice of the inbox, newest first, or a reassuring card when there is
// none. Each visit marks every notice read a second later, however short the visit.
class NoticesView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double markReadDelay = 1.0;

    struct Needs {
        InboxStore& inbox;
        Router& router; // the settings button, and each notice's own way
        const Clock& clock;
        Timers& timers; // the marking a second after the visit
    };

    // settingsAvailable: whether the settings screen has a page to open.
    NoticesView(const Needs& stores, bool settingsAvailable, QWidget* parent = nullptr);

    [[nodiscard]] PillButton* settingsButton() const { return m_settings; }
    [[nodiscard]] QList<InboxCard*> cards() const;
    [[nodiscard]] QWidget* emptyCard() const { return m_empty; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Needs m_stores;
    PillButton* m_settings;
    QVBoxLayout* m_list;
    QWidget* m_empty = nullptr;
};
