#pragma once

#include "System/InstalledApps.h"

#include <QSet>
#include <QString>

#include <vector>

// The add dialog's rules: which installed apps it offers, how the search keeps them, what the
// confirming button and the toast say.
namespace AppSearch {

// The installed apps not protected yet, in their order.
[[nodiscard]] std::vector<InstalledApps::Entry> addable(const std::vector<InstalledApps::Entry>& installed,
                                                        const std::vector<ProtectedApp>& protectedApps);
// The query without the spaces and tabs at its ends; line breaks stay.
[[nodiscard]] QString trimmed(const QString& query);
// The indices of the apps whose name holds the trimmed query, case folded; all for an empty one.
[[nodiscard]] std::vector<int> filtered(const std::vector<InstalledApps::Entry>& apps, const QString& query);
// The ticked apps, hidden ones included, in the list's order, as they are protected.
[[nodiscard]] std::vector<ProtectedApp> chosen(const std::vector<InstalledApps::Entry>& apps,
                                               const QSet<QString>& selection);
[[nodiscard]] QString buttonLabel(int ticked);
// Needs at least one app.
[[nodiscard]] QString toastText(const std::vector<ProtectedApp>& added);

} // namespace AppSearch
