#pragma once

#include <QWidget>

#include <functional>

class PillButton;
class QLabel;
class TrafficLights;
struct OperatingSystemVersion;

// What the app shows instead of its work on a system older than it accepts: the versions, the way
// to update, and two buttons, one opening the update settings, the other quitting.
class UnsupportedView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int windowWidth = 760;
    static constexpr int windowHeight = 600;

    // How the settings are opened: an address, else a file; each answers whether it opened.
    struct Openers {
        std::function<bool(const QString& address)> openAddress;
        std::function<bool(const QString& file)> openFile;
    };

    UnsupportedView(const OperatingSystemVersion& current, const OperatingSystemVersion& minimum, Openers openers,
                    std::function<void()> quit, QWidget* parent = nullptr);

    [[nodiscard]] static QString message(const OperatingSystemVersion& current, const OperatingSystemVersion& minimum);
    [[nodiscard]] static QString settingsPath(const OperatingSystemVersion& current);
    [[nodiscard]] static QString settingsAddress(const OperatingSystemVersion& current);
    static inline const QString paneFile = QStringLiteral("/System/Library/PreferencePanes/SoftwareUpdate.prefPane");

    // The settings page for the running version, else the pane file; nothing more when both fail.
    void openSoftwareUpdate();

    [[nodiscard]] QLabel* messageLabel() const { return m_message; }
    [[nodiscard]] QLabel* pathLabel() const { return m_path; }
    [[nodiscard]] PillButton* quitButton() const { return m_quit; }
    [[nodiscard]] PillButton* openButton() const { return m_open; }
    [[nodiscard]] TrafficLights* trafficLights() const { return m_lights; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_currentMajor;
    Openers m_openers;
    QLabel* m_message;
    QLabel* m_path;
    PillButton* m_quit;
    PillButton* m_open;
    TrafficLights* m_lights;
};
