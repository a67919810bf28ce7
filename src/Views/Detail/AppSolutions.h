#pragma once

#include "Views/Detail/AppDiagnosis.h"
#include "Views/Detail/DetailView.h"

// The solutions of one app: its diagnosis and the actions on it, or, once it no longer runs, a
// closing page that sends the user back. Quits and relaunches run in the solutions actions, so they
// outlive the page and a page built again knows they are under way.
class AppSolutions final : public DetailView {
    Q_OBJECT

public:
    AppSolutions(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
                 DetailLayout layout, QWidget* parent = nullptr);

    // A quit or relaunch of this app is under way.
    [[nodiscard]] bool working() const;
    [[nodiscard]] AppDiagnosis::Inputs inputs(const AppUsage& usage) const;

    void run(DetailAction action);

protected:
    void refresh() override;
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] DetailContent content() const;

    QIcon m_installedIcon;
    bool m_iconAsked = false;
    bool m_refreshedTabs = false;
};
