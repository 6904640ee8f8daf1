/*
 * Drives the presentation watcher with fake windows and a fake application catalogue, and checks
 * when presentation mode turns on and off. A test brings a window class to the front, then reads
 * the device state, the watcher's autoOn flag and the toasts recorded by the harness. The
 * parameterised cases reuse the same fixture to vary the preferences that decide which
 * applications count as call apps. The last test leaves the watcher out and checks that stored
 * lists survive being written and reopened.
 */
#include "FakeAppCatalogue.h"
#include "FakeModelServices.h"
#include "FakeWindowSystem.h"
#include "TestApp.h"

#include "Model/DeskOps.h"
#include "Model/PresentationApps.h"
#include "Store/Prefs.h"
#include "System/PresentationWatcher.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

// Initialised at namespace scope so that the call is made before any fixture builds its model.
const bool app = TestApp::require(false);
// Compared for exact equality in toasts(), so a change of wording in the application makes the
// counts here drop to 0.
const QString callToast = QStringLiteral("Call app in front — stickies hidden");

class PresentationWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zoom's own package names its windows "zoom"; the catalogue knows them as us.zoom.Zoom.
        apps.classes.insert(QStringLiteral("zoom"), QStringLiteral("us.zoom.Zoom"));
        apps.classes.insert(QStringLiteral("zoom-meeting"), QStringLiteral("us.zoom.Zoom"));
        model().prefs().setValue(PresentationApps::enabledKey, true);
        watcher.start(model());
    }

    AppModel& model() { return harness.model; }
    bool presenting() { return model().device().presentation; }
    int toasts(const QString& text)
    {
        return int(std::count_if(harness.toasts.shown.cbegin(), harness.toasts.shown.cend(),
                                 [&](const ToastMessage& toast) { return toast.text == text; }));
    }
    // A window of an application comes to the front.
    void front(const QString& windowClass, bool own = false) { windows.setActive({++lastId, windowClass, own}); }

    // Members are built in declaration order: the harness needs the folder's path, and the watcher
    // needs the windows and the catalogue, so those come first.
    QTemporaryDir folder;
    ModelHarness harness{folder.path()};
    FakeWindowSystem windows;
    FakeAppCatalogue apps;
    PresentationWatcher watcher{windows, apps};
    // Incremented before use, so the first window is 101 and each call of front() reports a new
    // window, even for a class seen before.
    WId lastId = 100;
};

TEST_F(PresentationWatcherTest, aCallAppInFrontHidesTheDeskUntilAnotherAppComes)
{
    front(QStringLiteral("zoom"));
    EXPECT_TRUE(presenting());
    EXPECT_TRUE(watcher.autoOn());
    EXPECT_EQ(toasts(callToast), 1);

    // The app's own windows and a second window of the call app leave it on.
    front(QStringLiteral("dorvane"), true);
    // A new window id and class, but the catalogue maps it to us.zoom.Zoom as well, so the
    // application has not changed and the toast count stays at 1.
    front(QStringLiteral("zoom-meeting"));
    EXPECT_TRUE(presenting());
    EXPECT_EQ(toasts(callToast), 1);

    front(QStringLiteral("org.gnome.TextEditor"));
    EXPECT_FALSE(presenting());
    EXPECT_FALSE(watcher.autoOn());
    // Counts toasts of every text, which toasts(callToast) would miss.
    EXPECT_EQ(harness.toasts.shown.size(), 1) << "turning it off automatically says nothing";
}

TEST_F(PresentationWatcherTest, onlyAChangeOfApplicationCountsAndTheUsersSwitchWins)
{
    front(QStringLiteral("zoom"));
    ASSERT_TRUE(watcher.autoOn());
    // The user ends it during the call; moving between the call app's windows does not bring it back.
    model().deskOps().setPresentation(false, false);
    EXPECT_FALSE(watcher.autoOn());
    front(QStringLiteral("zoom-meeting"));
    front(QStringLiteral("zoom"));
    EXPECT_FALSE(presenting());
    // Back to the call app from another one: on again, with the toast again.
    front(QStringLiteral("firefox"));
    front(QStringLiteral("zoom"));
    EXPECT_TRUE(presenting());
    // One toast from the first switch to zoom and one from the return after firefox.
    EXPECT_EQ(toasts(callToast), 2);

    // Switched off and on again by the user: now the user's, so leaving the call app keeps it.
    model().deskOps().setPresentation(false, false);
    model().deskOps().setPresentation(true, false);
    front(QStringLiteral("firefox"));
    EXPECT_TRUE(presenting());

    // On by the user before the call: the call app changes nothing, leaving it neither.
    front(QStringLiteral("zoom"));
    // Presentation was already on when zoom came, so the watcher must not claim it; otherwise the
    // switch to firefox would end it.
    EXPECT_FALSE(watcher.autoOn());
    front(QStringLiteral("firefox"));
    EXPECT_TRUE(presenting());
}

TEST_F(PresentationWatcherTest, windowsWithoutAnApplicationAreIgnored)
{
    front(QStringLiteral("zoom"));
    windows.clearActive();
    front(QString());
    EXPECT_TRUE(presenting()) << "no window in front, or one that names no application, is no other app";
    front(QStringLiteral("firefox"));
    EXPECT_FALSE(presenting());
}

struct ListCase {
    const char* what;
    bool enabled;
    // Absent and empty differ: absent falls back to the default list, while an empty list means no
    // application is a call app.
    std::optional<QStringList> stored; // absent: nothing stored
    const char* windowClass;
    bool hides;
};

class PresentationWatcherList : public PresentationWatcherTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PresentationWatcherList, decidesWhichAppsAreCallApps)
{
    const ListCase& c = GetParam();
    // SetUp has already enabled the feature and started the watcher, so these cases also need
    // preference changes to take effect on a running watcher.
    model().prefs().setValue(PresentationApps::enabledKey, c.enabled);
    if (c.stored)
        PresentationApps::store(model().prefs(), *c.stored);
    // The window is not flagged as the app's own, so the "dorvane" row expects the listed name
    // alone to be refused.
    front(QString::fromUtf8(c.windowClass));
    EXPECT_EQ(presenting(), c.hides);
    EXPECT_EQ(toasts(callToast), c.hides ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentationWatcherList, ::testing::Values(
    ListCase{"switched off", false, std::nullopt, "zoom", false},
    ListCase{"default list", true, std::nullopt, "zoom", true},
    ListCase{"default list, no call app", true, std::nullopt, "firefox", false},
    ListCase{"stored empty list is no call apps", true, QStringList{}, "zoom", false},
    ListCase{"stored list of one", true, QStringList{"org.example.Call"}, "org.example.Call", true},
    ListCase{"letter case differs", true, QStringList{"org.example.Call"}, "org.example.call", false},
    ListCase{"own app listed", true, QStringList{"dorvane"}, "dorvane", false}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores: "default list, no call app"
        // becomes "default_list__no_call_app". The cast keeps a negative char from reaching
        // isalnum, which is undefined.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(PresentationApps, storedListsReadBackThroughTheSettingsFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prefs.ini"));
    // The last list has a comma inside an entry and a duplicate; it must come back as three
    // entries, neither split nor merged.
    const QList<QStringList> lists{{}, {QStringLiteral("us.zoom.Zoom")},
                                   {QStringLiteral("a, b"), QStringLiteral("c"), QStringLiteral("c")}};
    for (const QStringList& list : lists) {
        {
            // The inner scope destroys this object before the path is opened again, so the second
            // read goes through a fresh one.
            Prefs prefs(path);
            EXPECT_EQ(PresentationApps::stored(prefs), PresentationApps::defaults()) << "missing reads as the defaults";
            PresentationApps::store(prefs, list);
            EXPECT_EQ(PresentationApps::stored(prefs), list);
        }
        Prefs reopened(path);
        EXPECT_EQ(PresentationApps::stored(reopened), list);
        // Clears the key for the next pass, which starts by expecting the defaults.
        reopened.remove(PresentationApps::listKey);
    }
}

} // namespace
