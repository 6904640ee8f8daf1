/*
 * Tests how a command line becomes launch options and what those options lead to. Arguments go
 * through a small helper into LaunchOptions::parse(). The result is then read field by field, laid
 * over the stored settings with oneShot(), or handed to DorvaneApp, which turns it into messages
 * for the copy already running or into a refusal text.
 */
#include "QtPrint.h"
#include "QtTestApp.h"
#include "SingleInstance.h"

#include "Shell/DorvaneApp.h"
#include "Shell/LaunchOptions.h"
#include "Store/Prefs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

LaunchOptions parse(const QStringList& arguments)
{
    // The first entry takes the place of argv[0], so callers list just the arguments that follow
    // the program's path.
    return LaunchOptions::parse(QStringList{QStringLiteral("/usr/bin/dorvane")} + arguments);
}

TEST(LaunchOptions, readsFlagsLinksAndOneShotRequests)
{
    const LaunchOptions none = parse({});
    EXPECT_TRUE(none.userLaunched());

    // Flags, name-value pairs, links and stray words are mixed here. "notalink", "-platform" and
    // "xcb" must not land in urls, and the upper-case scheme of the last link comes out in lower
    // case.
    const LaunchOptions options = parse({"--autostart", "-uiTesting", "-openSettings", "alerts", "-openNote",
                                         "Trip plan", "-openCanvas", "YES", "dorvane://note/x", "notalink",
                                         "-platform", "xcb", "DORVANE://capture"});
    EXPECT_TRUE(options.autostart);
    EXPECT_TRUE(options.uiTesting);
    EXPECT_EQ(options.openSettings, QStringLiteral("alerts"));
    EXPECT_EQ(options.openNote, QStringLiteral("Trip plan"));
    EXPECT_EQ(options.openCanvas, true);
    // Links go on in their encoded form.
    EXPECT_EQ(options.urls, QStringList({"dorvane://note/x", "dorvane://capture"}));
    EXPECT_EQ(parse({"dorvane://new?text=buy milk tomorrow 9am"}).urls,
              QStringList({"dorvane://new?text=buy%20milk%20tomorrow%209am"}));
    EXPECT_FALSE(options.userLaunched());

    EXPECT_FALSE(parse({"--autostart"}).userLaunched());
    EXPECT_FALSE(parse({"--dbus-activated"}).userLaunched());
    EXPECT_FALSE(parse({"-uiTesting"}).userLaunched());
    EXPECT_FALSE(parse({"dorvane://menubar"}).userLaunched());
    // A given "no" is a real false, distinct from no value at all; that lets it win over a stored
    // true in oneShot().
    EXPECT_EQ(parse({"-openCanvas", "no"}).openCanvas, false);
    EXPECT_EQ(parse({"-openNote"}).openNote, std::nullopt); // no value
}

TEST(LaunchOptions, theCommandLineLaysOverTheSettingsWithoutWritingThem)
{
    QTemporaryDir folder;
    Prefs prefs(folder.filePath(QStringLiteral("prefs.ini")));
    EXPECT_EQ(parse({}).oneShot(prefs), LaunchOptions::OneShot{});

    prefs.setValue(LaunchOptions::openSettingsKey, QStringLiteral("sets"));
    prefs.setValue(LaunchOptions::openNoteKey, QStringLiteral("Stored"));
    prefs.setValue(LaunchOptions::openCanvasKey, true);
    EXPECT_EQ(parse({}).oneShot(prefs), (LaunchOptions::OneShot{QStringLiteral("sets"), true, QStringLiteral("Stored")}));

    // The settings page is not given, so the stored "sets" shows through; canvas and note are
    // given and win, even with false over a stored true.
    const LaunchOptions::OneShot overlaid = parse({"-openNote", "Given", "-openCanvas", "NO"}).oneShot(prefs);
    EXPECT_EQ(overlaid, (LaunchOptions::OneShot{QStringLiteral("sets"), false, QStringLiteral("Given")}));
    EXPECT_EQ(prefs.stringValue(LaunchOptions::openNoteKey), QStringLiteral("Stored"));
}

TEST(LaunchOptions, aSecondLaunchForwardsItsLinksOrAReopen)
{
    EXPECT_EQ(DorvaneApp::forwardMessages(parse({})), QList<QByteArray>({"reopen"}));
    EXPECT_EQ(DorvaneApp::forwardMessages(parse({"--autostart"})), QList<QByteArray>());
    // Started by the bus for a call: the call itself is the request.
    EXPECT_EQ(DorvaneApp::forwardMessages(parse({"--dbus-activated"})), QList<QByteArray>());
    // One message per link, in the order given: the word url, a newline, then the link with its
    // plus sign untouched.
    EXPECT_EQ(DorvaneApp::forwardMessages(parse({"dorvane://new?text=a+b", "dorvane://capture"})),
              QList<QByteArray>({"url\ndorvane://new?text=a+b", "url\ndorvane://capture"}));
}

// A link too long to read was once dropped, and the launch exited 0 with nothing done: it goes on as
// given, the running copy cannot take it (it is larger than a message may be) and the launch says so.
TEST(LaunchOptions, aLinkTooLongToReadIsRefusedNotDropped)
{
    // The link is 19 + 71680 = 71699 characters, which must stay above what one message may hold.
    const QString link = QStringLiteral("dorvane://new?text=") + QString(71680, QLatin1Char('z'));
    const LaunchOptions options = parse({link});
    EXPECT_EQ(options.urls, QStringList{link});
    EXPECT_FALSE(options.userLaunched());
    const QList<QByteArray> messages = DorvaneApp::forwardMessages(options);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_GT(messages.first().size(), SingleInstance::maxMessageSize);
    const QString said = DorvaneApp::refusal(options);
    EXPECT_TRUE(said.startsWith(QStringLiteral("dorvane: Dorvane is running but cannot open dorvane://new?text=zzz")));
    // The text quotes just the start of the link, so its length does not grow with the 71699
    // characters.
    EXPECT_LT(said.size(), 300);

    // A long argument that is no link is still no link.
    EXPECT_TRUE(parse({QString(70000, QLatin1Char('z'))}).urls.isEmpty());
    EXPECT_EQ(DorvaneApp::refusal(parse({"dorvane://nowhere"})),
              QStringLiteral("dorvane: Dorvane is running but cannot open dorvane://nowhere"));
}

} // namespace
