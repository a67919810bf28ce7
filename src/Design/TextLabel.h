#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A label in one font and ink. Its text shows as typed, never as markup: many texts carry the names of
// apps and files, which are not the app's to interpret.
namespace TextLabel {

[[nodiscard]] QLabel* make(const QString& text, const QFont& font, const QColor& ink, QWidget* parent = nullptr);

} // namespace TextLabel
