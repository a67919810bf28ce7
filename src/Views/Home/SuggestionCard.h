#pragma once

#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "System/AppUsage.h"

#include <QPointer>

// One app that slows the machine: its picture, name and note, the figure that tells its weight and
// one button: "Quitter" for a running, unprotected app that is not the first suggestion, "Solutions"
// otherwise. A click on the card outside the button asks for the app's solutions screen. As a tile
// (wide page) the figure and button sit under the name; as a row, beside it.
class SuggestionCard final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal radius = 26;

    SuggestionCard(const AppUsage& app, bool primary, bool tile, QWidget* parent = nullptr);

    // Updates figures and note in place; the card's identity stays the app's process.
    void setApp(const AppUsage& app, bool primary);
    // A browser's tab count read recently stands in for the status note.
    void setTabNote(const std::optional<QString>& note);
    // "Fermeture…" and disabled while a quit started here runs; after a quit that ended the app the
    // card stays so until the app leaves the suggestions.
    void setQuitting(bool quitting);

    [[nodiscard]] const AppUsage& app() const { return m_app; }
    [[nodiscard]] bool isTile() const { return m_tile; }
    [[nodiscard]] bool isQuitting() const { return m_quitting; }
    [[nodiscard]] PillButton* button() const { return m_button; }
    [[nodiscard]] QString note() const;

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void detailRequested(const AppUsage& app);
    void quitRequested(const AppUsage& app);

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAction();
    void place();

    AppUsage m_app;
    bool m_primary;
    bool m_tile;
    bool m_quitting = false;
    std::optional<QString> m_tabNote;
    PillButton* m_button;
};
