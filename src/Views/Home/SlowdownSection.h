#pragma once

#include "Design/Animation.h"
#include "System/SystemSnapshot.h"

#include <QWidget>

#include <functional>
#include <unordered_set>

class GlassPanel;
class PillButton;
class SectionTitle;
class SuggestionCard;

// The last section of home: what slows the machine (or what uses it most while fluid) as up to three
// cards, side by side as tiles on a wide page, stacked otherwise, or an all-clear card. A card keeps
// its identity, and its quit under way, while its app stays among the first three and the arrangement
// holds. When the apps suggested change (not their figures alone), cards arrive, leave and slide to
// their new places along Motion::listChange, and the all-clear card fades in and out, when motion is on.
class SlowdownSection final : public QWidget {
    Q_OBJECT

public:
    using TabNote = std::function<std::optional<QString>(const AppUsage&)>;

    explicit SlowdownSection(TabNote tabNote = {}, QWidget* parent = nullptr);

    void setSnapshot(const SystemSnapshot& snapshot, bool wide);
    // The quit of `app` started from its card has returned: an app that quit keeps its card busy until
    // it leaves the suggestions; otherwise the card offers "Quitter" again.
    void quitFinished(const AppUsage& app, bool quit);

    [[nodiscard]] const std::vector<SuggestionCard*>& cards() const { return m_cards; }
    [[nodiscard]] GlassPanel* allClear() const { return m_allClear; }
    [[nodiscard]] SectionTitle* title() const { return m_title; }
    [[nodiscard]] PillButton* seeAll() const { return m_seeAll; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void detailRequested(const AppUsage& app);
    void quitRequested(const AppUsage& app);
    void liveRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(const Animation* motion);

    TabNote m_tabNote;
    SectionTitle* m_title = nullptr;
    PillButton* m_seeAll;
    GlassPanel* m_allClear;
    std::vector<SuggestionCard*> m_cards;
    bool m_tiles = false;
    std::optional<MachineState> m_state;
    std::vector<ProcessKey> m_shown; // the apps of the cards, in order
    bool m_hasSnapshot = false;
    int m_height = 0;
};
