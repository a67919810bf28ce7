#include "MemoryDefaults.h"
#include "Platform/Linux/SettingsDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both backends must behave the same: registered defaults answer but are never written out.
template <typename Make>
void checkDefaultsContract(Make make)
{
    auto defaults = make();
    defaults->registerDefaults({{"alertsEnabled", true}, {"alertSensitivity", "normal"}});

    EXPECT_TRUE(defaults->boolValue("alertsEnabled"));
    EXPECT_EQ(defaults->stringValue("alertSensitivity"), QString("normal"));
    EXPECT_FALSE(defaults->boolValue("missing"));
    EXPECT_FALSE(defaults->dataValue("missing").has_value());

    defaults->setBool("alertsEnabled", false);
    defaults->setData("protectedApps", QByteArray("[1,2]"));
    defaults->setDictionary("inboxLastByKind", {{"disk", 12.5}});
    EXPECT_FALSE(defaults->boolValue("alertsEnabled"));
    EXPECT_EQ(defaults->dataValue("protectedApps"), QByteArray("[1,2]"));
    EXPECT_EQ(defaults->dictionaryValue("inboxLastByKind")->value("disk").toDouble(), 12.5);

    defaults->remove("alertsEnabled");
    EXPECT_TRUE(defaults->boolValue("alertsEnabled")) << "the registered default answers again";
}

TEST(Defaults, MemoryBackendKeepsRegisteredDefaultsApart)
{
    checkDefaultsContract([] { return std::make_unique<MemoryDefaults>(); });
    MemoryDefaults d;
    d.registerDefaults({{"showMenuBarIcon", true}});
    EXPECT_TRUE(d.values.isEmpty());
}

TEST(Defaults, SettingsBackendRoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sorvel.ini");
    checkDefaultsContract([&] { return std::make_unique<SettingsDefaults>(file); });

    SettingsDefaults reread(file);
    EXPECT_EQ(reread.dataValue("protectedApps"), QByteArray("[1,2]"));
    EXPECT_FALSE(reread.contains("alertSensitivity")) << "registered defaults are never written";
}

} // namespace
