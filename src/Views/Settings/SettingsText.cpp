#include "Views/Settings/SettingsText.h"

#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QLabel>

namespace SettingsText {

QLabel* label(const QString& text, double size, const QColor& ink, bool wraps)
{
    QLabel* label = TextLabel::make(text, Theme::sans(size), ink);
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wraps)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace SettingsText
