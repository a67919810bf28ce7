#pragma once

#include "Views/Detail/DetailAction.h"

#include <QString>

#include <optional>

// The one recommended action under a solutions screen's headline, with the note under its button.
struct PrimaryAction {
    DetailAction action = DetailAction::goBack;
    QString label;
    QString note;
    bool disabled = false;
    std::optional<QString> help;

    bool operator==(const PrimaryAction&) const = default;
};
