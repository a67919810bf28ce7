#pragma once

#include "Design/CapsuleChip.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Views/Live/AppRowModel.h"

#include <QPointer>
#include <QStaticText>

#include <optional>

class UsageColumn;

// One line of the live lists: the app's picture, its name with a badge, its note, its processor and
// memory figures, and the one action its state allows. A click on the row outside its button asks
// for the app's solutions screen; a closed row is greyed, inert and without tooltip. The row decides
// nothing about the stores: it tells its owner which action was clicked.
class AppRow final : public Pressable {
    Q_OBJECT

public:
    AppRow(const AppUsage& app, const AppRowModel::Facts& facts, bool compact, QWidget* parent = nullptr);

    // Updates what changed, and repaints only that.
    void setApp(const AppUsage& app, const AppRowModel::Facts& facts);
    // Keeps the newest reading of a row out of sight without working out what it shows; the row
    // takes it in with applyPending once it comes into view.
    void setPending(AppUsage app, const AppRowModel::Facts& facts);
    void applyPending();
    [[nodiscard]] bool hasPending() const { return m_pending.has_value(); }
    void setCompact(bool compact);

    // The newest reading, taken in or not.
    [[nodiscard]] const AppUsage& app() const { return m_pending ? m_pending->app : m_app; }
    [[nodiscard]] const AppRowModel::Facts& facts() const { return m_pending ? m_pending->facts : m_facts; }
    [[nodiscard]] AppRowModel::Action action() const { return m_action; }
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] AppRowModel::Badge badge() const { return m_badge; }
    // The spot over the badge that carries its help text and its spoken name; null without a badge.
    [[nodiscard]] QWidget* badgeSpot() const { return m_badgeSpot; }
    [[nodiscard]] UsageColumn* processorColumn() const { return m_cpu; }
    [[nodiscard]] UsageColumn* memoryColumn() const { return m_memory; }
    // The action's button or chip, none when the slot is empty.
    [[nodiscard]] PillButton* button() const { return m_button; }
    [[nodiscard]] CapsuleChip* chip() const { return m_chip; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void detailRequested(const AppUsage& app);
    void actionRequested(AppRowModel::Action action, const AppUsage& app);

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAction();
    void applyClosed();
    void place();
    void layOutTexts();
    void placeBadge();
    [[nodiscard]] QRectF badgeRect() const;
    [[nodiscard]] QRectF textRect() const;

    AppUsage m_app;
    AppRowModel::Facts m_facts;
    bool m_compact;
    AppRowModel::Action m_action = AppRowModel::Action::none;
    AppRowModel::Badge m_badge = AppRowModel::Badge::none;
    QString m_note;
    UsageColumn* m_cpu;
    UsageColumn* m_memory;
    QPointer<PillButton> m_button;
    QPointer<CapsuleChip> m_chip;
    QPointer<QWidget> m_badgeSpot;
    QSize m_placedSize; // the size the children were last placed for
    // The name, badge and note as last laid out for the text column's width (-1: to do again), so
    // that a row whose texts did not change is drawn without shaping them again.
    struct Texts {
        int width = -1;
        QFont nameFont;
        QStaticText name;
        qreal nameAdvance = 0;
        QString badge;
        QSizeF badgeSize;
        QStaticText note;
    };
    Texts m_texts;
    struct Pending {
        AppUsage app;
        AppRowModel::Facts facts;
    };
    std::optional<Pending> m_pending;
};
