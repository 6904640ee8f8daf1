/*
 * Checks that files and folders holding user data end up readable by their owner alone, both when
 * they are created and when older ones are found with wider modes. Each test works in its own
 * temporary folder under a fixed umask of 022, runs the code under test, and reads the modes back
 * from the file system. The umask belongs to the whole process, so the fixture puts the earlier
 * one back after each test.
 */
#include "Store/DeviceState.h"
#include "Store/Persistence.h"
#include "Store/Prefs.h"
#include "Store/PrivateFiles.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode and not that of its target. A path that cannot be
// read gives 0, which matches no mode expected here, so a missing file fails the check. The mask
// drops the file type bits: 0100600 becomes 0600.
mode_t privateModeOf(const QString& path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// As most desktops start programs: new files readable by everyone.
class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override { previousMask = ::umask(022); }
    void TearDown() override { ::umask(previousMask); }
    QString at(const QString& name) const { return QDir(folder.path()).filePath(name); }

    mode_t previousMask = 0;
    QTemporaryDir folder;
};

TEST_F(PrivateFilesTest, whatTheAppCreatesIsItsUsersAlone)
{
    const QString data = at(QStringLiteral("share/dorvane"));
    struct Case {
        const char* name;
        std::function<void()> make;
        QString path;
        mode_t mode;
    };
    // The rows run in this order and build on each other: the last one makes nothing and checks
    // the folder that saving the settings has created.
    const QList<Case> table{
        {"data folder", [&] { ASSERT_TRUE(PrivateFiles::makeFolder(data)); }, data, 0700},
        {"store",
         [&] {
             QString error;
             auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, data}, modelList(),
                                      storeSchemaVersion, &error);
             ASSERT_TRUE(store) << error.toStdString();
         },
         QDir(data).filePath(QStringLiteral("Dorvane.sqlite")), 0600},
        {"device state", [&] { DeviceState().save(data); }, DeviceState::filePath(data), 0600},
        {"settings",
         [&] {
             Prefs prefs(at(QStringLiteral("config/dorvane/dorvane.conf")));
             prefs.setValue(QStringLiteral("showHints"), false);
         },
         at(QStringLiteral("config/dorvane/dorvane.conf")), 0600},
        {"settings folder", [] {}, at(QStringLiteral("config/dorvane")), 0700},
    };
    for (const Case& c : table) {
        c.make();
        EXPECT_EQ(privateModeOf(c.path), c.mode) << c.name;
    }
}

TEST_F(PrivateFilesTest, filesLeftOpenToOthersAreTightenedOnceWithOneLogLine)
{
    const QString data = at(QStringLiteral("dorvane"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/group/widget-actions")));
    const QStringList files{data + QStringLiteral("/Dorvane.sqlite"), data + QStringLiteral("/search.sqlite"),
                            data + QStringLiteral("/group/widget-snapshot.json"), at(QStringLiteral("dorvane.conf"))};
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This is mode 0644, set outright so that the starting point does not hang on the umask.
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    ::chmod(QFile::encodeName(data).constData(), 0755);
    ::chmod(QFile::encodeName(data + QStringLiteral("/group")).constData(), 0755);
    // A link is neither changed nor followed.
    const QString outside = at(QStringLiteral("shared.txt"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(outside).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(outside).constData(), 0644);
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/link")));

    LogCapture log;
    // The captured lines are static, so whatever was logged earlier has to be cleared before
    // counting.
    LogCapture::lines.clear();
    PrivateFiles::tightenUserData(data, at(QStringLiteral("dorvane.conf")));
    for (const QString& path : files)
        EXPECT_EQ(privateModeOf(path), 0600u) << path.toStdString();
    EXPECT_EQ(privateModeOf(data), 0700u);
    EXPECT_EQ(privateModeOf(data + QStringLiteral("/group")), 0700u);
    EXPECT_EQ(privateModeOf(data + QStringLiteral("/group/widget-actions")), 0700u);
    // Had the link been followed, its target would now be 0600.
    EXPECT_EQ(privateModeOf(outside), 0644u);
    EXPECT_EQ(LogCapture::lines.size(), 1) << LogCapture::lines.join(QLatin1Char('\n')).toStdString();

    // Nothing left to tighten: nothing said.
    LogCapture::lines.clear();
    PrivateFiles::tightenUserData(data, at(QStringLiteral("dorvane.conf")));
    EXPECT_TRUE(LogCapture::lines.isEmpty());
}

} // namespace
