#pragma once

#include <QWidget>

class OnboardingModel;
class PermissionCard;
class QHBoxLayout;

// The permissions step's picture: two staggered cards, Full Disk Access (leading to the guide) and
// notifications (asking for them). Reads the access again each time it comes on screen.
class PermissionsIllustration final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 470;

    explicit PermissionsIllustration(OnboardingModel& model, QWidget* parent = nullptr);

    [[nodiscard]] PermissionCard* diskCard() const { return m_disk; }
    [[nodiscard]] PermissionCard* notificationsCard() const { return m_notifications; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    OnboardingModel& m_model;
    QHBoxLayout* m_diskRow = nullptr;
    QHBoxLayout* m_notificationsRow = nullptr;
    PermissionCard* m_disk = nullptr;
    PermissionCard* m_notifications = nullptr;
};
