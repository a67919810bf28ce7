#include "System/LocalizedOrder.h"

#include <QCollator>

bool localizedLess(const QString& a, const QString& b)
{
    // A collator is costly to build and not safe to share across threads: one per thread.
    thread_local const QCollator collator = [] {
        // The C locale has no collation rules at all; the app speaks French, so its order is the fallback.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::French) : QLocale();
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}
