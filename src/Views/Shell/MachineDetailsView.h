#pragma once

#include "System/MachineInfo.h"

#include <QWidget>

// The details of this machine opened from the sidebar's device card: the model's full name, then its
// processor, memory and system, each value wrapping under itself beside a fixed label column.
class MachineDetailsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int detailsWidth = 340;

    explicit MachineDetailsView(const MachineInfo& info, QWidget* parent = nullptr);
};
