#include "Platform/Linux/Windows/TrayStatusItem.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tray's symbols go where the panel's own icon lookup finds them by name, in the user's hicolor
// theme; each is written once, and a file the user's theme already holds as it is stays untouched.
TEST(TrayStatusItemTest, TheSymbolsArePutInTheUsersThemeOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(TrayStatusItem::installSymbols(home.path()));
    for (const bool dot : {false, true}) {
        for (const bool light : {false, true}) {
            const QString name = TrayStatusItem::symbolName(dot, light);
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(name.endsWith(QStringLiteral("-symbolic"))) << "panels recolour only symbolic icons";
            QFile installed(home.filePath(TrayStatusItem::symbolFolder() + u'/' + name + QStringLiteral(".svg")));
            ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
            const QByteArray svg = installed.readAll();
            EXPECT_TRUE(svg.startsWith("<svg")) << svg.left(80).toStdString();
            // The dot keeps its own colour where a panel inks the rest: it is marked as a warning.
            EXPECT_EQ(svg.contains("class=\"warning\""), dot);
        }
    }
    const QString one = home.filePath(TrayStatusItem::symbolFolder() + QStringLiteral("/")
                                      + TrayStatusItem::symbolName(false, false) + QStringLiteral(".svg"));
    const QDateTime written = QFileInfo(one).lastModified();
    EXPECT_TRUE(TrayStatusItem::installSymbols(home.path())) << "a file already as it should be is left alone";
    EXPECT_EQ(QFileInfo(one).lastModified(), written);
}

} // namespace
