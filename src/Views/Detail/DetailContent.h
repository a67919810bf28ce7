#pragma once

#include "Views/Detail/CurveContent.h"
#include "Views/Detail/DetailIcon.h"
#include "Views/Detail/DetailOption.h"
#include "Views/Detail/PrimaryAction.h"
#include "Views/Detail/StageChips.h"

#include "Design/StageGlow.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Everything one solutions screen shows, worked out from the readings and stores without a widget:
// the hero, the options with an optional link under them, the curve and the figures, and for system
// items the hands-off notice and the numbered advice.
struct DetailContent {
    using Figures = std::vector<std::pair<QString, QString>>;
    struct Link {
        QString label;
        QString help;

        bool operator==(const Link&) const = default;
    };
    struct Advice {
        QString title;
        QString detail;

        bool operator==(const Advice&) const = default;
    };

    QString title;
    QString explanation;
    StageGlow glow = StageGlow::cool;
    StageChips chips;
    DetailIcon icon;
    std::optional<PrimaryAction> primary;
    // Shown as a card when there is at least one.
    std::vector<DetailOption> options;
    std::optional<Link> link;
    std::optional<QString> notice;
    std::vector<Advice> advice;
    // The curve and figures row; absent in the gone state.
    std::optional<CurveContent> curve;
    Figures figures;

    bool operator==(const DetailContent&) const = default;
};
