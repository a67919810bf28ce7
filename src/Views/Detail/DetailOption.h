#pragma once

#include "Views/Detail/DetailAction.h"

#include <QString>

#include <optional>

// One further action of a solutions screen: an icon, what it does and brings, and its button.
struct DetailOption {
    DetailAction action = DetailAction::goBack;
    QString symbol;
    QString title;
    QString subtitle;
    QString button;
    bool disabled = false;
    std::optional<QString> help; // the button's tooltip

    bool operator==(const DetailOption&) const = default;
};
