/*
 * Writes nothing where login items are unsupported; otherwise applies the switch and returns the
 * state read back afterwards.
 */
#include "System/LoginItem.h"

#include <QDebug>

LoginItem::Status LoginItem::set(bool enabled)
{
    if (m_items.ownItemStatus() == Status::unsupported)
        return Status::unsupported;
    if (const auto error = m_items.setOwnItem(enabled))
        qWarning().noquote() << QStringLiteral("Sorvel · ouverture au démarrage : ") + *error;
    return m_items.ownItemStatus();
}
