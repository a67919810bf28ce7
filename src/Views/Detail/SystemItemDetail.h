#pragma once

#include "Views/Detail/DetailView.h"
#include "Views/Detail/SystemItemModel.h"

// A part of the system: what it is, that the app leaves it alone, what the user can do, its recent
// processor use and a few figures. Its only button goes back.
class SystemItemDetail final : public DetailView {
    Q_OBJECT

public:
    SystemItemDetail(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
                     DetailLayout layout, QWidget* parent = nullptr);

    [[nodiscard]] SystemItemModel::Inputs inputs() const;

protected:
    void refresh() override;

private:
};
