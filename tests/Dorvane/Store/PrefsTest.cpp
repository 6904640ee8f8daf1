/*
 * Checks that Prefs puts stored settings over a table of registered defaults. Each test works on
 * its own settings file, whose path is only a name until something writes to it. The tests cover
 * reading with no file, sharing values between several Prefs on one path, text of the wrong kind
 * and a path that is not a regular file. A separate test pins the spelling of the appearance
 * names.
 */
#include "Store/Prefs.h"

#include "LogCapture.h"
#include "WidgetTestApp.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrefsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("settings.ini")); }
};

} // namespace

TEST_F(PrefsTest, aFreshUserReadsExactlyTheRegisteredDefaults)
{
    Prefs prefs(path());
    // Listed in the order of the registered table, because the loop below compares the two by
    // index. A new setting needs an entry at the same place here.
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"appearance", QStringLiteral("system")}, {"showInDock", false},   {"defaultColor", QStringLiteral("lemon")},
        {"defaultFloat", true},                   {"autoSweep", false},    {"weeklyReset", false},
        {"chime", true},                          {"autoPresentation", false}, {"showWidgets", true},
        {"showHints", true},                      {"menuBarText", true},   {"workdayEnd", 18},
        {"planCalendar", true},                   {"confirmTimedDelete", true},
    };
    const auto& table = Prefs::registeredDefaults();
    // Guards the loop, which would read past the end of expected if the table were longer.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        const QString key = QString::fromLatin1(expected[i].key);
        EXPECT_EQ(table[i].first, key);
        EXPECT_EQ(table[i].second, expected[i].value) << expected[i].key;
        // QVariant can treat numbers of different types as equal, so the type is compared
        // separately.
        EXPECT_EQ(table[i].second.typeId(), expected[i].value.typeId()) << expected[i].key;
        EXPECT_EQ(prefs.value(key), expected[i].value) << expected[i].key;
        // The default is returned without counting as stored, which keeps the two apart.
        EXPECT_FALSE(prefs.isStored(key)) << expected[i].key;
    }
    EXPECT_EQ(prefs.stringValue("defaultColor"), "lemon");
    EXPECT_TRUE(prefs.boolValue("defaultFloat"));
    EXPECT_FALSE(prefs.boolValue("autoSweep"));
    EXPECT_EQ(prefs.intValue("workdayEnd"), 18);
    // Reading registers nothing on disk.
    EXPECT_FALSE(QFile::exists(path()));
    // Keys nobody registered read as nothing.
    EXPECT_FALSE(prefs.value("onboarded").isValid());
    EXPECT_FALSE(prefs.boolValue("onboarded"));
}

TEST_F(PrefsTest, aStoredValueWinsAndRemovingItRestoresTheDefaultForEveryReader)
{
    Prefs writer(path());
    // QSettings objects on the same file share their values within a process, so the reader sees
    // the writer's changes without a sync.
    Prefs reader(path());
    writer.setValue("chime", false);
    writer.setValue("workdayEnd", 17);
    writer.setValue("defaultColor", QStringLiteral("mint"));
    EXPECT_FALSE(reader.boolValue("chime"));
    EXPECT_EQ(reader.intValue("workdayEnd"), 17);
    EXPECT_EQ(reader.stringValue("defaultColor"), "mint");

    writer.remove("chime");
    writer.remove("workdayEnd");
    EXPECT_TRUE(reader.boolValue("chime"));
    EXPECT_EQ(reader.intValue("workdayEnd"), 18);

    // Values survive a new session on the same file.
    writer.settings().sync();
    Prefs later(path());
    EXPECT_EQ(later.stringValue("defaultColor"), "mint");
    EXPECT_TRUE(later.boolValue("chime"));
}

TEST_F(PrefsTest, valuesOfTheWrongKindReadAsTheRegisteredValue)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Keys without a group belong in the General section. "maybe" and "evening" fit no type
        // and give the registered true and 18. "TRUE" and "1" are both accepted as true, against a
        // default of false. The menuBarText entry goes against its default of true, which shows
        // that the file is really read.
        file.write("[General]\nchime=maybe\nshowInDock=TRUE\nworkdayEnd=evening\nautoSweep=1\nmenuBarText=false\n");
    }
    Prefs prefs(path());
    EXPECT_TRUE(prefs.boolValue("chime"));
    EXPECT_TRUE(prefs.boolValue("showInDock"));
    EXPECT_EQ(prefs.intValue("workdayEnd"), 18);
    EXPECT_TRUE(prefs.boolValue("autoSweep"));
    EXPECT_FALSE(prefs.boolValue("menuBarText"));
}

TEST(PrefsAppearance, rawValuesAreExactlyTheThreeNames)
{
    EXPECT_EQ(Prefs::allAppearances.size(), 3u);
    // Every value has to survive the way to text and back. The names match exactly: other
    // capitals, a leading space or empty text give nullopt.
    for (Prefs::Appearance appearance : Prefs::allAppearances)
        EXPECT_EQ(Prefs::appearanceFromRaw(Prefs::rawValue(appearance)), appearance);
    EXPECT_EQ(Prefs::rawValue(Prefs::Appearance::system), "system");
    EXPECT_EQ(Prefs::rawValue(Prefs::Appearance::light), "light");
    EXPECT_EQ(Prefs::rawValue(Prefs::Appearance::dark), "dark");
    for (const char* other : {"Dark", "LIGHT", "", " dark", "auto"})
        EXPECT_EQ(Prefs::appearanceFromRaw(QString::fromLatin1(other)), std::nullopt) << other;
}


// A FIFO where the settings file should be once held up every start in QSettings' read; it reads
// as the defaults with one log line, settings still change for the run, and nothing is written
// into it.
TEST_F(PrefsTest, aFifoInTheFilesPlaceReadsAsTheDefaultsWithOneLogLine)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    LogCapture log;
    LogCapture::lines.clear();
    // Construction reads the file, so it runs on another thread where a blocked read becomes a
    // timeout after ten seconds.
    auto made = std::async(std::launch::async, [&] { return std::make_unique<Prefs>(path()); });
    if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a reader stuck on the FIFO go, so the test can end.
        const int writer = ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        made.wait();
        // Ends the test here, after the thread has finished, so get() below only runs on a
        // completed construction.
        FAIL() << "the settings were not read";
    }
    const std::unique_ptr<Prefs> prefs = made.get();
    EXPECT_EQ(prefs->stringValue(QStringLiteral("defaultColor")), QStringLiteral("lemon"));
    ASSERT_EQ(LogCapture::lines.size(), 1) << LogCapture::lines.join('\n').toStdString();
    EXPECT_TRUE(LogCapture::lines.first().contains(QStringLiteral("settings.ini: not a regular file")));

    prefs->setValue(QStringLiteral("defaultColor"), QStringLiteral("rose"));
    // Asks for a write to disk. The new value must stay readable afterwards although it cannot go
    // into the FIFO.
    prefs->settings().sync();
    EXPECT_EQ(prefs->stringValue(QStringLiteral("defaultColor")), QStringLiteral("rose"));
    // The struct keyword is needed because a function has the same name. A save that put a new
    // file in this place would have turned the path into a regular file, so the type is checked
    // after the sync.
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
