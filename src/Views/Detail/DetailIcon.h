#pragma once

#include "Design/AppIconView.h"

#include <QIcon>
#include <QString>

// The picture in the middle of the stage: a row's own icon (or its placeholder tile), or, for a
// subject without a row, a found image or a symbol in a white circle.
struct DetailIcon {
    enum class Kind { app, fallback };

    Kind kind = Kind::fallback;
    QIcon icon; // the row's icon, or the fallback's image; null for none
    AppIconView::Placeholder placeholder = AppIconView::Placeholder::app;
    QString symbol; // the fallback's symbol

    bool operator==(const DetailIcon& other) const
    {
        return kind == other.kind && icon.cacheKey() == other.icon.cacheKey() && placeholder == other.placeholder
               && symbol == other.symbol;
    }
};
