#pragma once

#include <QWidget>

class Spinner;

// The capsule at the top of a hero saying whether the action runs, is done or stopped: an icon (a
// spinner, a check mark or a pause sign) and one line of text, in the state's colours.
class LightenStatusPill final : public QWidget {
    Q_OBJECT

public:
    enum class State { running, done, neutral };

    LightenStatusPill(State state, const QString& text, QWidget* parent = nullptr);

    void setState(State state, const QString& text);
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString& text() const { return m_text; }

    [[nodiscard]] static QColor foreground(State state);
    [[nodiscard]] static QColor fill(State state);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal iconWidth() const;

    State m_state;
    QString m_text;
    Spinner* m_spinner;
};
