#pragma once

#include "Stores/HistoryEntry.h"

#include <QColor>
#include <QWidget>

class ClampedText;
class CapsuleChip;
class HistoryStore;
class IconCircle;
class PillButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class ToastCenter;

// One line of the journal in a day card: its time, the symbol of its kind, its title and detail, and
// how it stands: a button that undoes it, "Annulé" once undone, or the note its feature closed it with.
// The button only asks the journal; it stays disabled while the journal reverses the entry.
class HistoryRow final : public QWidget {
    Q_OBJECT

public:
    struct Style {
        QString symbol;
        QColor background;
        QColor foreground;

        bool operator==(const Style&) const = default;
    };
    enum class Trailing { none, undone, undo, tag };

    [[nodiscard]] static Style style(HistoryEntry::Kind kind);
    // "HH:mm" on the 24-hour clock, in local time.
    [[nodiscard]] static QString time(const QDateTime& date);
    [[nodiscard]] static QString undoLabel(const HistoryEntry::Undo& undo);
    [[nodiscard]] static Trailing trailing(const HistoryEntry& entry);

    HistoryRow(const HistoryEntry& entry, HistoryStore& history, ToastCenter& toasts, QWidget* parent = nullptr);

    // Shows the journal's newer copy of the entry, changing only what differs.
    void setEntry(const HistoryEntry& entry);
    [[nodiscard]] const HistoryEntry& entry() const { return m_entry; }

    [[nodiscard]] QLabel* timeLabel() const { return m_time; }
    [[nodiscard]] IconCircle* icon() const { return m_icon; }
    [[nodiscard]] ClampedText* title() const { return m_title; }
    [[nodiscard]] ClampedText* detail() const { return m_detail; }
    // What the trailing side shows; null for the cases not shown.
    [[nodiscard]] PillButton* undoButton() const { return m_undo; }
    [[nodiscard]] QLabel* undoneLabel() const { return m_undone; }
    [[nodiscard]] CapsuleChip* tagChip() const { return m_tag; }
    [[nodiscard]] qreal opacity() const;

private:
    void showTrailing();
    void showUndoing();

    HistoryEntry m_entry;
    HistoryStore& m_history;
    ToastCenter& m_toasts;
    QHBoxLayout* m_row;
    QLabel* m_time;
    IconCircle* m_icon;
    ClampedText* m_title;
    ClampedText* m_detail;
    QWidget* m_trailing = nullptr;
    PillButton* m_undo = nullptr;
    QLabel* m_undone = nullptr;
    CapsuleChip* m_tag = nullptr;
    QGraphicsOpacityEffect* m_dim = nullptr;
    Trailing m_shown = Trailing::none;
};
