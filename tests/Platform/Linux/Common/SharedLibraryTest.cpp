#include "TestPaths.h"
#include "Platform/Linux/Apps/GioLibrary.h"
#include "Platform/Linux/Files/MountLibrary.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A fresh process of the app's library has neither GIO nor libmount at its start: linked, the loader
// would map them before main(). Each is loaded by its first use, and reading the mount table leaves
// GIO out.
TEST(SharedLibraryTest, LoadedByTheFirstUseNotAtStart)
{
    const struct {
        const char* use;
        const char* after;
    } uses[] = {
        {"mounts", "libmount.so.1"},
        // GIO stands on libmount, so the two come in together.
        {"launch", "libgio-2.0.so.0 libgobject-2.0.so.0 libmount.so.1"},
        {"backup", "libgio-2.0.so.0 libgobject-2.0.so.0 libmount.so.1"},
    };
    for (const auto& row : uses) {
        SCOPED_TRACE(row.use);
        QProcess client;
        client.start(QStringLiteral(SORVEL_LIBRARY_USE_CLIENT), {QString::fromLatin1(row.use)});
        ASSERT_TRUE(client.waitForFinished(60000));
        const QByteArray output = client.readAllStandardOutput();
        ASSERT_EQ(client.exitCode(), 0) << output.constData() << client.readAllStandardError().constData();
        EXPECT_EQ(output.toStdString(), "start: \nafter: " + std::string(row.after) + "\n");
    }
}

// A library that is absent, or lacks one of the functions its table names, gives no table: its users
// then answer "unavailable" rather than call through a null address.
TEST(SharedLibraryTest, NoTableWithoutTheLibraryOrEachOfItsFunctions)
{
    EXPECT_FALSE(GioLibrary::load("libsorvel-absent.so.0"));
    EXPECT_FALSE(MountLibrary::load("libsorvel-absent.so.1"));
    // GLib without GIO, and the C library, which has mount table functions of its own but not these.
    EXPECT_FALSE(GioLibrary::load("libglib-2.0.so.0"));
    EXPECT_FALSE(MountLibrary::load("libc.so.6"));
}

} // namespace
