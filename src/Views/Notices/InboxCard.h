#pragma once

#include "Stores/InboxItem.h"
#include "Stores/Screen.h"

#include <QWidget>

#include <functional>

class PillButton;

// One notice as a card: the logo, "Sorvel" with an unread dot and the notice's age, its title and
// body, then its action and dismissal buttons. Shown by the notices screen and the tray panel; the
// card changes nothing by itself, its host decides what the buttons do.
class InboxCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal radius = 26;

    InboxCard(const InboxItem& item, const QDateTime& now, std::function<void()> onAction,
              std::function<void()> onDismiss, QWidget* parent = nullptr);

    [[nodiscard]] const InboxItem& item() const { return m_item; }
    [[nodiscard]] PillButton* actionButton() const { return m_action; }
    [[nodiscard]] PillButton* dismissButton() const { return m_dismiss; }
    // The centre of the unread dot in the card's coordinates; none when the notice is read.
    [[nodiscard]] std::optional<QPointF> unreadDot() const;

    // The notice's age in words, seen at `now` in the local calendar.
    [[nodiscard]] static QString when(const QDateTime& date, const QDateTime& now);
    [[nodiscard]] static QString actionLabel(InboxItem::Kind kind);
    [[nodiscard]] static QString dismissLabel(InboxItem::Kind kind);
    // The screen a notice's action leads to.
    [[nodiscard]] static Screen screenFor(InboxItem::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InboxItem m_item;
    QWidget* m_meta;
    PillButton* m_action;
    PillButton* m_dismiss;
};
