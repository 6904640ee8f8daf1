#include "XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(XdgAutostart, registeringWritesAnEntryThatStartsTheAppAndUnregisteringRemovesIt)
{
    QTemporaryDir home;
    XdgAutostart item(home.filePath("config/autostart"), "/opt/my apps/dorvane");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    QString error;
    ASSERT_TRUE(item.registerApp(&error)) << error.toStdString();
    EXPECT_EQ(item.entryPath(), home.filePath("config/autostart/com.brenvik.dorvane.desktop"));
    const QByteArray entry = contents(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/my apps/dorvane\" --autostart\n")) << entry.constData();
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    // A % in the path is doubled, so it is not read as a field code; a path without reserved
    // characters is not quoted.
    XdgAutostart percent(home.filePath("elsewhere"), "/opt/100%u/dorvane");
    ASSERT_TRUE(percent.registerApp(&error)) << error.toStdString();
    EXPECT_TRUE(contents(percent.entryPath()).contains("\nExec=/opt/100%%u/dorvane --autostart\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.filePath("config/autostart")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    ASSERT_TRUE(item.unregisterApp(&error));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Removing what is not there is no failure.
    EXPECT_TRUE(item.unregisterApp(&error));
}

TEST(XdgAutostart, anEntryTheUserSwitchedOffIsNotRegisteredAndAFailedWriteSaysWhy)
{
    QTemporaryDir home;
    XdgAutostart item(home.filePath("autostart"), "/usr/bin/dorvane");
    QDir().mkpath(home.filePath("autostart"));
    for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/dorvane\n") + off);
        file.close();
        EXPECT_EQ(item.status(), LoginItem::Status::notRegistered) << off;
    }

    // The folder's name is taken by a file: nothing is written and the reason comes back.
    XdgAutostart blocked(home.filePath("file/autostart"), "/usr/bin/dorvane");
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(blocked.registerApp(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(blocked.status(), LoginItem::Status::notRegistered);
}

TEST(XdgAutostart, aReadOnlyFolderKeepsTheEntryAndSaysWhy)
{
    QTemporaryDir home;
    XdgAutostart item(home.filePath("autostart"), "/usr/bin/dorvane");
    QString error;
    ASSERT_TRUE(item.registerApp(&error));
    QFile::setPermissions(home.filePath("autostart"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile(home.filePath("autostart/probe")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(item.unregisterApp(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.registerApp(&error));
    QFile::setPermissions(home.filePath("autostart"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
