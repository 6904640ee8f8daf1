/*
 * Starts the application delegate on fake services and reads from one shared call log what
 * happened and in which order. The fakes write their calls there, and a message handler adds the
 * app's own launch lines. A start is willFinishLaunching(), then launch(), then work left for
 * later turns of the event loop, which tests let run with drainEvents(). Links that arrive before
 * launch() are held and routed near its end. The log target and the handler are global, so the
 * fixture puts them in place and takes them back around each test.
 */
#include "FakeShellServices.h"
#include "FakeStickyServices.h"
#include "Model/StickyOps.h"
#include "Model/URLRouter.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "HotKeys.h"
#include "Desk/DeskHooks.h"
#include "Shell/AppDelegate.h"
#include "Shell/LaunchOptions.h"
#include "Shell/MainMenu.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The app's log lines land in the call log too, so their place in a sequence can be checked.
CallLog* g_logTarget = nullptr;
// Whatever handler was there before. It still gets each message, so the normal output is not lost,
// and the fixture puts it back at the end.
QtMessageHandler g_previousHandler = nullptr;

// Two kinds of line from a single category are noted, each as a fixed entry, since their full text
// can differ from run to run and could not be compared.
void captureAppLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category may be null, and it is a plain C string, so it is wrapped to compare the text
    // and not the pointers.
    if (g_logTarget && context.category && QByteArray(context.category) == "com.brenvik.dorvane.app") {
        if (message.startsWith(QLatin1String("launched in")))
            g_logTarget->add(QStringLiteral("log:launched"));
        else if (message.startsWith(QLatin1String("launch:")))
            g_logTarget->add(QStringLiteral("log:launch"));
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class AppDelegateTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Time stands still until a test sets it, which makes the guard against repeated links
    // predictable.
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    ShellFakes fakes;

    AppDelegateTest()
    {
        // The target is set before the handler goes in, and the destructor works the other way
        // round. Its body runs before `fakes` is destroyed, so no message can be written to a log
        // that is gone.
        g_logTarget = &fakes.log;
        g_previousHandler = qInstallMessageHandler(captureAppLog);
        fakes.wireRouter(model);
    }
    ~AppDelegateTest() override
    {
        qInstallMessageHandler(g_previousHandler);
        g_logTarget = nullptr;
        ShellFakes::unwireRouter(model);
        // A launch leaves the model pointing at the delegate's desk, and the delegate, a local of
        // the test, no longer exists when this runs.
        model.setDesk(nullptr);
    }

    // The program name is put in front because the parser is given a whole argument list, as
    // main() would get it. Work that launch() has enqueued is still waiting when this returns.
    std::unique_ptr<AppDelegate> launch(const QStringList& arguments)
    {
        auto delegate = std::make_unique<AppDelegate>(
            LaunchOptions::parse(QStringList{QStringLiteral("dorvane")} + arguments), fakes.services());
        delegate->willFinishLaunching();
        delegate->launch();
        return delegate;
    }

    // Lets the work launch enqueued run.
    static void drainEvents()
    {
        // Work done in one pass can queue more for the next, so several are made. A chain longer
        // than five turns would need a higher count.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void addNote(const QString& title)
    {
        model.context().insert(std::make_unique<Note>(title, QStringLiteral("Inbox"), QList<BlockData>{}));
        model.reload();
    }
};

TEST_F(AppDelegateTest, launchBringsEveryPartUpInOrderThenRunsTheOneShotRequests)
{
    // Added before the launch, so that `-openNote` finds a note with this title and the index has
    // it to count.
    addNote(QStringLiteral("Groceries"));
    auto delegate = launch({"-openSettings", "alerts", "-openCanvas", "YES", "-openNote", "Groceries"});
    drainEvents();

    // The log is compared as a whole, so a part added to the launch needs its entry here, at the
    // place where it starts.
    const QStringList expected = {
        "app.policy:2", // before launch finishes: nothing shows yet
        "app.policy:1", // "showInDock" is off
        "app.appearance",
        "app.menu",
        "log:launch",
        "desk.sync:0",
        "alerts.start",
        "status.install",
        "widgets.model:1",
        "widgets.refresh",
        "capture.install",
        "bridge.start",
        "presentation.start",
        QStringLiteral("index.reindex:%1").arg(model.notes().size()),
        "routines.maintenance",
        "phrases.update",
        "onboarding.start",
        "log:launched",
        // Enqueued work, on later turns: settings, canvas, note, then the user's notes window. All
        // come after the cards and the greeting are shown: a first start places the notes window
        // off them, and a window not shown yet would not count.
        "settings.open:alerts",
        "notes.canvas",
        "notes.show",
        "notes.show", // the note, shown in the notes window
        "notes.show",
    };
    EXPECT_EQ(fakes.log.entries, expected);
    ASSERT_TRUE(delegate->userLaunched());
    EXPECT_EQ(model.note(model.selectedNote())->title(), QStringLiteral("Groceries"));
    ASSERT_TRUE(delegate->ticker());
    // In milliseconds, so the ticker fires once a minute.
    EXPECT_EQ(delegate->ticker()->interval(), 60000);
    EXPECT_TRUE(delegate->ticker()->isActive());
    EXPECT_EQ(model.desk(), delegate->desk());
    EXPECT_TRUE(delegate->mainMenu());
    // No list at all, rather than an empty one: links are no longer held once the launch is over.
    EXPECT_FALSE(delegate->pendingURLs());
    // "Q" on a sticky opens quick capture with nothing filled in.
    ASSERT_TRUE(DeskHooks::shared().showCapture);
    DeskHooks::shared().showCapture();
    EXPECT_EQ(fakes.log.entries.last(), "capture.show:-");
    // The command line's requests are never written to the settings.
    EXPECT_FALSE(model.prefs().isStored(LaunchOptions::openSettingsKey));
    EXPECT_FALSE(model.prefs().isStored(LaunchOptions::openNoteKey));
}

TEST_F(AppDelegateTest, whoLaunchedDecidesTheNotesWindowAndOnboardingFollowsTheSettings)
{
    struct Case {
        QStringList arguments;
        bool userLaunched;
    };
    // Of these four, just the plain start counts as the user's own and opens the notes window. A
    // start at login, under UI testing or through a link leaves it closed.
    const Case cases[] = {
        {{}, true},
        {{"--autostart"}, false},
        {{"-uiTesting"}, false},
        {{"dorvane://menubar"}, false},
    };
    // With these two stored, the launches differ from the one in the test above: onboarding shows
    // its card instead of starting, and the app ends with the regular policy.
    model.prefs().setValue(QStringLiteral("onboarded"), true);
    model.prefs().setValue(QStringLiteral("showInDock"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // One log serves all the launches, so it is emptied before each to keep the counts apart.
        fakes.log.entries.clear();
        auto delegate = launch(c.arguments);
        drainEvents();
        EXPECT_EQ(delegate->userLaunched(), c.userLaunched);
        EXPECT_EQ(fakes.log.entries.count(QStringLiteral("notes.show")), c.userLaunched ? 1 : 0);
        EXPECT_EQ(fakes.log.only({"onboarding."}), QStringList({"onboarding.card"}));
        EXPECT_EQ(fakes.app.policy, AppPlatform::ActivationPolicy::regular);
    }
    // With hints turned off, even the card stays away.
    model.prefs().setValue(QStringLiteral("showHints"), false);
    fakes.log.entries.clear();
    auto quiet = launch({"--autostart"});
    EXPECT_TRUE(fakes.log.only({"onboarding."}).isEmpty());
}

TEST_F(AppDelegateTest, linksWaitUntilLaunchIsDoneThenGoStraightThrough)
{
    // A link on the command line waits in the same queue as one that arrives as an event, and
    // comes first in it.
    AppDelegate delegate(LaunchOptions::parse({"dorvane", "dorvane://capture"}), fakes.services());
    delegate.willFinishLaunching();
    delegate.receiveURLEvent(QStringLiteral("dorvane://menubar"));
    // The last two are too long in different ways. One exceeds the limit in characters. The other
    // has only about half as many, but each takes two bytes in UTF-8, so with the text in front it
    // is over the limit once encoded.
    const QStringList bad = {QString(), QStringLiteral("not a link"),
                             QStringLiteral("dorvane://new?text=") + QString(URLRouter::maxURLLength, 'x'),
                             QStringLiteral("dorvane://new?text=") + QString(URLRouter::maxURLLength / 2, QChar(0xE9))};
    for (const QString& text : bad)
        EXPECT_FALSE(delegate.receiveURLEvent(text)) << text.left(40).toStdString();
    // Links the app has no use for are turned down at once rather than held.
    for (const char* text : {"https://dorvane.app", "dorvane://elsewhere", "dorvane:capture"})
        EXPECT_FALSE(delegate.receiveURLEvent(QString::fromLatin1(text))) << text;
    ASSERT_TRUE(delegate.pendingURLs());
    // The link from the command line and the one for the menu bar; none of the refused texts was
    // added.
    EXPECT_EQ(delegate.pendingURLs()->size(), 2);
    // Holding a link means that nothing has acted on it yet.
    EXPECT_TRUE(fakes.log.only({"capture.show", "status.popover"}).isEmpty());

    delegate.launch();
    // Routed in arrival order after every part is up, before the launch time is logged. The second
    // falls within a second of the first and the repeat guard drops it.
    const QStringList tail = fakes.log.entries.mid(fakes.log.entries.indexOf(QStringLiteral("onboarding.start")));
    EXPECT_EQ(tail, QStringList({"onboarding.start", "capture.show:-", "log:launched"}));
    EXPECT_FALSE(delegate.pendingURLs());

    // Two seconds later the guard no longer applies, so the same link that was dropped before goes
    // through. With the launch over, it is routed within the call and not queued.
    clock.set(Clock::now().addSecs(2));
    EXPECT_TRUE(delegate.receiveURLEvent(QStringLiteral("dorvane://menubar")));
    EXPECT_EQ(fakes.log.entries.last(), QStringLiteral("status.popover"));
}

TEST_F(AppDelegateTest, legacyHotKeysAreClearedOnceAndHandlersAlwaysRegistered)
{
    QSettings& settings = model.prefs().settings();
    // The launch below clears three of these four. The palette's stays although it has the same
    // modifiers as two of the others, so the modifiers alone do not decide.
    settings.setValue(HotKeys::settingsKey(HotKeyName::newSticky), QStringLiteral("Ctrl+Alt+Meta+N"));
    settings.setValue(HotKeys::settingsKey(HotKeyName::capture), QStringLiteral("Alt+Space"));
    settings.setValue(HotKeys::settingsKey(HotKeyName::palette), QStringLiteral("Ctrl+Alt+Meta+M"));
    settings.setValue(HotKeys::settingsKey(QStringLiteral("set3")), QStringLiteral("Ctrl+Alt+Meta+3"));
    model.updateDevice([](DeviceState& device) { device.seeded = true; }); // no sample sets

    auto delegate = launch({});
    EXPECT_FALSE(fakes.hotKeys.shortcut(HotKeyName::newSticky));
    EXPECT_FALSE(fakes.hotKeys.shortcut(HotKeyName::capture));
    EXPECT_FALSE(fakes.hotKeys.shortcut(QStringLiteral("set3")));
    EXPECT_EQ(fakes.hotKeys.shortcut(HotKeyName::palette),
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_M));
    // This stored flag is what makes the clearing happen once: it is written at the first launch
    // and keeps later ones from clearing again.
    EXPECT_TRUE(model.prefs().boolValue(AppDelegate::hotkeysUserChosenKey));
    EXPECT_FALSE(settings.contains(HotKeys::settingsKey(HotKeyName::newSticky)));

    // Recorded after the clearing, a legacy combination stays at the next launch.
    settings.setValue(HotKeys::settingsKey(HotKeyName::capture), QStringLiteral("Alt+Space"));
    // A second service with no keys of its own plays the next launch, so whatever it holds
    // afterwards was read from the settings.
    FakeHotKeys fresh;
    LaunchServices services = fakes.services();
    services.hotKeys = &fresh;
    AppDelegate again(LaunchOptions{}, services);
    // Just the hot key step is run, without the rest of a launch.
    again.installHotKeys();
    EXPECT_EQ(fresh.shortcut(HotKeyName::capture), QKeyCombination(Qt::AltModifier, Qt::Key_Space));

    // The capture and palette keys toggle; a set key acts only when that set exists.
    const QKeyCombination captureKeys(Qt::AltModifier, Qt::Key_Space);
    fakes.log.entries.clear();
    // Tapped on the second service, whose handlers were registered by `again`; those of `delegate`
    // are on the first.
    fresh.tap(captureKeys);
    fresh.tap(captureKeys);
    EXPECT_EQ(fakes.log.entries, QStringList({"capture.toggle", "capture.toggle"}));

    const QKeyCombination paletteKeys(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K);
    fresh.setShortcut(HotKeyName::palette, QKeySequence(paletteKeys));
    // Inserted out of order on purpose for the check below: the first set by position is the one
    // with order 10, though it goes in second, and with three sets there is no fourth.
    for (int order : {30, 10, 20})
        model.context().insert(std::make_unique<DesktopSet>(QStringLiteral("Set"), QList<QUuid>{}, order, std::nullopt));
    model.reload();
    const QKeyCombination set1(Qt::ControlModifier | Qt::AltModifier, Qt::Key_1);
    const QKeyCombination set4(Qt::ControlModifier | Qt::AltModifier, Qt::Key_4);
    fresh.setShortcut(QStringLiteral("set1"), QKeySequence(set1));
    fresh.setShortcut(QStringLiteral("set4"), QKeySequence(set4));
    fakes.log.entries.clear();
    fresh.tap(paletteKeys);
    fresh.tap(paletteKeys);
    // The key is registered and does fire, but with no fourth set it leaves no entry in the log.
    fresh.tap(set4);
    fresh.tap(set1);
    EXPECT_EQ(fakes.log.entries, QStringList({"palette.show", "palette.hide", "routines.applySet:10:0"}));
}

TEST_F(AppDelegateTest, underUITestingStoredShortcutsStayAndStillFire)
{
    QSettings& settings = model.prefs().settings();
    settings.setValue(HotKeys::settingsKey(HotKeyName::alerts), QStringLiteral("Ctrl+Alt+Meta+A"));
    auto delegate = launch({"-uiTesting"});
    EXPECT_EQ(fakes.hotKeys.shortcut(HotKeyName::alerts),
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_A));
    // UI testing skips the clearing and does not write the flag either, so the one-time clearing
    // is still open to an ordinary launch.
    EXPECT_FALSE(model.prefs().isStored(AppDelegate::hotkeysUserChosenKey));
    fakes.log.entries.clear();
    fakes.hotKeys.tap(QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_A));
    EXPECT_EQ(fakes.log.entries, QStringList({"alerts.focus"}));
}

TEST_F(AppDelegateTest, undoWakeAndScreenChangesReachTheirObservers)
{
    auto delegate = launch({"--autostart"});
    // Lets the work left by the launch finish first, so that it cannot mix with what the undo
    // causes.
    drainEvents();
    model.stickyOps().addSticky(StickyOps::NewSticky{});
    // Read after the sticky was added, so the step of one checked below belongs to the undo alone.
    const qint64 revision = model.deskRevision();
    fakes.log.entries.clear();

    model.undo();
    EXPECT_TRUE(fakes.log.entries.isEmpty()); // delivered on a later turn
    drainEvents();
    EXPECT_EQ(model.deskRevision(), revision + 1);
    EXPECT_EQ(fakes.log.only({"notes.", "routines."}), QStringList({"notes.reconcile", "routines.settle"}));

    fakes.log.entries.clear();
    model.redo();
    fakes.sleep.wake();
    // The list is the same as before; being told of a change has to be enough to refit the desk.
    fakes.screens.set(fakes.screens.list);
    drainEvents();
    // The first two entries come from the redo, the same pair as after the undo. The alerts follow
    // from waking and the refit from the screens.
    EXPECT_EQ(fakes.log.only({"notes.", "routines.", "alerts.", "desk.refit"}),
              QStringList({"notes.reconcile", "routines.settle", "alerts.tick", "alerts.reschedule", "desk.refit"}));
}

TEST_F(AppDelegateTest, reopenAndSearchResultsOpenTheNotesWindow)
{
    addNote(QStringLiteral("Plan"));
    const QUuid id = model.notes().first()->uuid();
    // Never launched: reopening and search results have to work on a delegate that was only
    // constructed.
    AppDelegate delegate(LaunchOptions{}, fakes.services());
    EXPECT_TRUE(delegate.shouldHandleReopen());
    EXPECT_EQ(fakes.log.entries, QStringList({"notes.show"}));

    struct Case {
        QString type;
        QVariant identifier;
        bool answered;
    };
    const QString type = AppDelegate::searchableItemActionType;
    // The first three each fail at a different point: another activity type, a number instead of
    // text, and text that is no UUID. The last is the note's own id in capitals, which QUuid reads
    // as equal to the small letters.
    const Case cases[] = {
        {QStringLiteral("other"), id.toString(QUuid::WithoutBraces), false},
        {type, QVariant(42), false},
        {type, QStringLiteral("not-a-uuid"), false},
        {type, id.toString(QUuid::WithoutBraces).toUpper(), true},
    };
    for (const Case& c : cases) {
        fakes.log.entries.clear();
        // Cleared for each case, so a selection found afterwards was made by this call.
        model.setSelectedNote(std::nullopt);
        EXPECT_EQ(delegate.continueSpotlightActivity(c.type, c.identifier), c.answered);
        EXPECT_EQ(fakes.log.entries, c.answered ? QStringList({"notes.all", "notes.show"}) : QStringList());
        EXPECT_EQ(model.selectedNote().has_value(), c.answered);
    }
}

TEST(LaunchTime, fromTheProcessStartTruncatedToWholeMilliseconds)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 11), QTime(14, 0, 1, 500), Qt::UTC);
    // A start 1234 milliseconds before `now` gives 1234. When the start is not known, the result
    // is 0.
    EXPECT_EQ(AppDelegate::launchMilliseconds(now.addMSecs(-1234), now), 1234);
    EXPECT_EQ(AppDelegate::launchMilliseconds(std::nullopt, now), 0);
}

} // namespace
