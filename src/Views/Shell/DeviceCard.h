#pragma once

#include "Design/Pressable.h"
#include "System/MachineInfo.h"

#include <QPointer>

// The card at the foot of the sidebar naming this machine: a laptop or desktop symbol, the short
// name, and its year and memory. A click opens the details beside the sidebar; another closes them.
class DeviceCard final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal radius = 20;

    explicit DeviceCard(const MachineInfo& info, QWidget* parent = nullptr);

    // The second line: the year and the memory in whole GiB, halves rounded up.
    [[nodiscard]] static QString detail(const MachineInfo& info);

    [[nodiscard]] bool isShowingDetails() const { return m_details; }
    [[nodiscard]] QWidget* detailsPopup() const { return m_popup; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleDetails();

    MachineInfo m_info;
    QPointer<QWidget> m_popup;
    bool m_details = false;
};
