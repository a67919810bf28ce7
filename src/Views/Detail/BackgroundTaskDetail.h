#pragma once

#include "Views/Detail/DetailView.h"
#include "Views/Detail/TaskDiagnosis.h"

// The solutions of a pausable media-analysis task: pause it for an hour or until the evening,
// resume it, or leave it be. The pauses go through the background pauser, which journals them.
class BackgroundTaskDetail final : public DetailView {
    Q_OBJECT

public:
    BackgroundTaskDetail(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
                         DetailLayout layout, QWidget* parent = nullptr);

    [[nodiscard]] TaskDiagnosis::Inputs inputs() const;

    void run(DetailAction action);

protected:
    void refresh() override;

private:
    void pause(const QDateTime& until);
    void refused();

};
