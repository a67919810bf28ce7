/*
 * Holds the add dialog's rules as functions of their arguments, with no widget and no state.
 * Searching yields indices and choosing yields copies, and both keep the order of the app list.
 */
#include "Views/Settings/AppSearch.h"

#include <QUrl>

namespace AppSearch {

std::vector<InstalledApps::Entry> addable(const std::vector<InstalledApps::Entry>& installed,
                                          const std::vector<ProtectedApp>& protectedApps)
{
    // A set of identifiers, so each installed app costs one lookup rather than a pass over the
    // protected ones.
    QSet<QString> taken;
    for (const ProtectedApp& app : protectedApps)
        taken.insert(app.bundleID);
    std::vector<InstalledApps::Entry> kept;
    for (const InstalledApps::Entry& entry : installed) {
        if (!taken.contains(entry.bundleID))
            kept.push_back(entry);
    }
    return kept;
}

QString trimmed(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto edge = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && edge(query.at(start)))
        ++start;
    // The end > start test matters for a query of blanks only: two spaces move start to 2, this
    // loop stops at once and the result is empty.
    while (end > start && edge(query.at(end - 1)))
        --end;
    return query.mid(start, end - start);
}

std::vector<int> filtered(const std::vector<InstalledApps::Entry>& apps, const QString& query)
{
    // A query of blanks counts as empty and keeps every app.
    const QString q = trimmed(query);
    std::vector<int> kept;
    kept.reserve(apps.size());
    for (int i = 0; i < int(apps.size()); ++i) {
        if (q.isEmpty() || apps[size_t(i)].name.contains(q, Qt::CaseInsensitive))
            kept.push_back(i);
    }
    return kept;
}

std::vector<ProtectedApp> chosen(const std::vector<InstalledApps::Entry>& apps, const QSet<QString>& selection)
{
    std::vector<ProtectedApp> result;
    for (const InstalledApps::Entry& entry : apps) {
        if (!selection.contains(entry.bundleID))
            continue;
        const QUrl url(entry.url);
        const QString path = url.isLocalFile() ? url.toLocalFile() : entry.url;
        result.push_back(ProtectedApp{entry.bundleID, entry.name, path});
    }
    return result;
}

QString buttonLabel(int ticked)
{
    if (ticked <= 0)
        return QStringLiteral("Ajouter");
    return QStringLiteral("Ajouter (") + QString::number(ticked) + QLatin1Char(')');
}

QString toastText(const std::vector<ProtectedApp>& added)
{
    // One app is named, several are counted: three give "3 apps protégées".
    if (added.size() == 1)
        return added.front().name + QStringLiteral(" est protégée");
    return QString::number(added.size()) + QStringLiteral(" apps protégées");
}

} // namespace AppSearch
