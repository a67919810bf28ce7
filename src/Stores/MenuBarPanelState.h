#pragma once

#include <QObject>

// Whether the tray panel shows the machine's state instead of the unread notices. Set back to false
// at each opening of the panel; the panel's "État de l'ordinateur" link sets it.
class MenuBarPanelState final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] bool showStatus() const { return m_showStatus; }
    void setShowStatus(bool show)
    {
        if (show == m_showStatus)
            return;
        m_showStatus = show;
        Q_EMIT showStatusChanged();
    }

Q_SIGNALS:
    void showStatusChanged();

private:
    bool m_showStatus = false;
};
