#pragma once

#include "Stores/StartupEntry.h"
#include "Design/GlassPanel.h"
#include "Core/Tone.h"

#include <QIcon>

class ClampedText;
class QGraphicsOpacityEffect;
class QLabel;
class SorvelSwitch;
class StartupStore;
class StatusChip;

// One thing that opens at login: its picture and switch, its name and note, its weight on start-up and,
// when it is one, the suggestion to switch it off. The switch shows the stored state, never the tap:
// a tap asks the store, and the card follows when the store's entry changes. Updated in place.
class StartupCard final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr int minimumCardHeight = 196;
    static constexpr int iconSide = 48;
    static constexpr qreal offOpacity = 0.75;

    StartupCard(const StartupEntry& entry, const QIcon& icon, StartupStore& store, QWidget* parent = nullptr);

    void setEntry(const StartupEntry& entry, const QIcon& icon);
    void setBusy(bool busy);
    [[nodiscard]] const StartupEntry& entry() const { return m_entry; }

    // The state chip's text and tone.
    [[nodiscard]] static QString chipText(const StartupEntry& entry);
    [[nodiscard]] static Tone chipTone(const StartupEntry& entry);
    [[nodiscard]] static QString switchLabel(const QString& name);

    [[nodiscard]] SorvelSwitch* toggle() const { return m_switch; }
    [[nodiscard]] QWidget* picture() const { return m_picture; }
    [[nodiscard]] ClampedText* nameText() const { return m_name; }
    [[nodiscard]] QLabel* noteLabel() const { return m_note; }
    [[nodiscard]] StatusChip* chip() const { return m_chip; }
    // The "Suggéré : désactiver" line; hidden when the entry is not suggested.
    [[nodiscard]] QLabel* suggestion() const { return m_suggested; }
    [[nodiscard]] qreal opacity() const;
    // Whether the file's own icon is shown, rather than the gear.
    [[nodiscard]] bool showsFileIcon() const;

private:
    void display(const StartupEntry& entry, const QIcon& icon);

    StartupStore& m_store;
    StartupEntry m_entry;
    QWidget* m_picture;
    SorvelSwitch* m_switch;
    ClampedText* m_name;
    QLabel* m_note;
    StatusChip* m_chip;
    QLabel* m_suggested;
    QGraphicsOpacityEffect* m_dim;
};
