/*
 * The prefix keeps a plain name from matching another app's bundle identifier.
 */
#include "System/AppHistoryKey.h"

QString appHistoryKey(const AppUsage& app)
{
    return app.bundleID ? *app.bundleID : QStringLiteral("task:") + app.name;
}
