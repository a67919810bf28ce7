#pragma once

#include "Stores/StuckApp.h"

#include <QDateTime>
#include <QWidget>

class Clock;
class PillButton;
class QAbstractButton;
class QLabel;
class StuckAppCenter;

// The card in which the user decides what happens to an app that stopped answering, or that is still
// open after it was asked to quit. It keeps nothing of its own: everything comes from the app it is
// given and from the clock when it is built; each button hands one choice to the centre, which then
// closes or rebuilds the card.
class StuckAppDialog final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 440;

    StuckAppDialog(const StuckApp& stuck, StuckAppCenter& center, const Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] static QString title(const StuckApp& stuck);
    [[nodiscard]] static QString message(const StuckApp& stuck, const QDateTime& now);
    static inline const QString recheckNotice = QStringLiteral("Sorvel vérifiera à nouveau dans 30 secondes");

    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] QString shownMessage() const;
    // The notice while a re-check is pending; none otherwise.
    [[nodiscard]] QLabel* notice() const { return m_notice; }
    [[nodiscard]] PillButton* primaryButton() const { return m_primary; }
    // The button Escape presses.
    [[nodiscard]] PillButton* cancelButton() const { return m_cancel; }
    // "Quitter sans enregistrer"; none for an app that stopped answering.
    [[nodiscard]] QAbstractButton* quitWithoutSaving() const { return m_quitWithoutSaving; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StuckApp m_stuck;
    QWidget* m_titleWidget = nullptr;
    QWidget* m_messageWidget = nullptr;
    QLabel* m_notice = nullptr;
    PillButton* m_primary = nullptr;
    PillButton* m_cancel = nullptr;
    QAbstractButton* m_quitWithoutSaving = nullptr;
};
