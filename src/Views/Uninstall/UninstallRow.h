#pragma once

#include "Stores/UninstallCandidate.h"
#include "Design/GlassPanel.h"

#include <QDateTime>

#include <optional>

class AppIconView;
class PillButton;
class QLabel;
class QStackedLayout;
class Skeleton;

// One app of the uninstall screen: its icon, name, last use and size, and the button that opens the
// uninstall dialog for it. Shows nothing about running apps: the dialog deals with them.
class UninstallRow final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr int iconSize = 44;
    static constexpr int rowHeight = 8 + iconSize + 8;

    UninstallRow(const UninstallCandidate& candidate, const QIcon& icon, const QDateTime& now,
                 QWidget* parent = nullptr);

    // The same app with what the store knows of it now.
    void setCandidate(const UninstallCandidate& candidate, const QDateTime& now);
    [[nodiscard]] const UninstallCandidate& candidate() const { return m_candidate; }

    [[nodiscard]] PillButton* button() const { return m_button; }
    [[nodiscard]] AppIconView* icon() const { return m_icon; }
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QString shownLastUse() const;
    // The size as shown; none while the placeholder stands in for it.
    [[nodiscard]] std::optional<QString> shownSize() const;
    [[nodiscard]] Skeleton* sizePlaceholder() const { return m_placeholder; }

    // Days are whole 24-hour periods counted back from now.
    [[nodiscard]] static QString lastUsedText(const std::optional<QDateTime>& date, const QDateTime& now);

Q_SIGNALS:
    void uninstallClicked(const UninstallCandidate& candidate);

private:
    UninstallCandidate m_candidate;
    AppIconView* m_icon;
    QLabel* m_name;
    QLabel* m_lastUse;
    QLabel* m_size;
    Skeleton* m_placeholder;
    QStackedLayout* m_sizeStack;
    PillButton* m_button;
};
