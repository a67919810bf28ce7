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
    // Inside a button the label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    if (wraps) {
        // Any width will do: the height follows it.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        label->setSizePolicy(policy);
    }
    return label;
}

} // namespace SettingsText
