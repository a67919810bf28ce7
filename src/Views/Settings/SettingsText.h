#pragma once

#include <QColor>
#include <QString>

class QLabel;

// The settings screens' texts: one font of the sans rule and one ink, shown as typed (never as
// markup), wrapping onto as many lines as the width asks when `wraps`.
namespace SettingsText {

[[nodiscard]] QLabel* label(const QString& text, double size, const QColor& ink, bool wraps = true);

} // namespace SettingsText
