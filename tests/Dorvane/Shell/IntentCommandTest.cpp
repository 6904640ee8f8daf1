/*
 * Runs the command-line side and the app side of the intents in one process, joined by a private
 * session bus. Commands and raw method calls leave on the client connection and reach the
 * IntentsBus object registered on the server connection, which acts on a test model and a
 * recording capture panel. Because calls are answered before their window work is done, the
 * helpers run the event loop until no work is pending, and only then do tests look at the model.
 * Where no bus daemon can be started, the tests are skipped.
 */
#include "FakeModelServices.h"
#include "PrivateSessionBus.h"
#include "TestApp.h"

#include "Graphemes.h"
#include "Model/AppModel.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskOps.h"
#include "Shell/IntentCommand.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/Sticky.h"
#include "System/IntentsBus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

// Initialised before main() runs, so the application is set up before a fixture opens its bus
// connections.
const bool intentTestApp = TestApp::require(false);

// Keeps the prefill of each show() in order. The optional is stored as it came, so a panel opened
// without a prefill stays distinct from one opened with empty text.
class RecordingCapture : public CapturePanelService {
public:
    QList<std::optional<QString>> shown;
    void install() override {}
    void show(const std::optional<QString>& prefill) override { shown << prefill; }
    void toggle() override {}
};

// Counts what a reader sees as characters, unlike size(), which counts UTF-16 units. The finder
// starts at 0 and returns -1 past the last boundary, which ends the loop. For a four-unit emoji
// followed by "a" the boundaries are 4 and 5, so the count is 2; empty text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Writes an id the way list-sets prints it, upper case and without braces, since that output is
// compared character by character.
QString setIdText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A skip or a failed registration in SetUp() also keeps the test body from running, so the tests
// can count on a registered service.
class IntentCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon";
        QString error;
        ASSERT_TRUE(intents.registerOn(server, &error)) << error.toStdString();
    }

    struct Result {
        int code;
        QString out;
        QString err;
    };
    // The flag is put in front here, so callers start with the command word and an empty list
    // means the flag alone. No input stream is passed, so new-sticky without text is a usage error
    // here and does not prompt. The result is returned only after the pending work is done.
    Result cli(const QStringList& words)
    {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = IntentCommand::run(QStringList{IntentCommand::flag} + words, client, outStream, errStream);
        settle();
        return {code, out, err};
    }
    // The window work of answered calls comes on a later turn of the loop.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !intents.workPending(); }, PrivateSessionBus::bound));
    }
    QDBusMessage call(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(IntentsBus::serviceName, IntentsBus::objectPath,
                                                              IntentsBus::interfaceName, method);
        message.setArguments(arguments);
        // The service lives in this same thread, so the wait has to keep the event loop running. A
        // plain blocking call would stop the service from answering and end in a timeout.
        const QDBusMessage reply = client.call(message, QDBus::BlockWithGui, PrivateSessionBus::bound);
        settle();
        return reply;
    }
    // Inserts straight into the store context, which owns the set; the caller only borrows the
    // pointer. The reload makes the model see the new set. `order` decides its place in the list,
    // and nullopt for `members` makes a whole-desk set, whereas an empty list is a set that holds
    // no stickies.
    DesktopSet* addSet(const QString& name, const std::optional<QList<QUuid>>& members, qint64 order)
    {
        DesktopSet* set = model().context().insert(std::make_unique<DesktopSet>(name, members, order, std::nullopt));
        model().reload();
        return set;
    }
    AppModel& model() { return harness.model; }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The connections need the bus, and `intents` holds pointers to the model and the
    // capture panel, so it must come after both and be destroyed before them.
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())};
    QTemporaryDir folder;
    ModelHarness harness{folder.path()};
    RecordingCapture capture;
    PrivateSessionBus bus;
    // Two connections make the app and its caller separate peers. On a single one Qt would deliver
    // the calls locally, without the bus.
    QDBusConnection server = bus.connect(QStringLiteral("app"));
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    IntentsBus intents{IntentsBus::Services{&harness.model, &capture, [] { return Clock::now(); }}};
};

TEST_F(IntentCommandTest, aNewStickyKeepsTheFirstTwoThousandCharactersCountingAnEmojiOnce)
{
    // A thumbs-up with a skin tone is two code points and four UTF-16 units, but one character.
    const QString emoji = QStringLiteral("\U0001F44D\U0001F3FD");
    // 2001 characters in 2004 UTF-16 units, one character over the limit. The sticky must keep the
    // emoji and 1999 letters; a cut at 2000 units would keep only 1997 characters.
    const QString text = emoji + QString(2000, QLatin1Char('a'));
    const qsizetype before = model().stickies().size();

    const Result result = cli({QStringLiteral("new-sticky"), QStringLiteral("--text"), text});

    EXPECT_EQ(result.code, IntentCommand::ok) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("Stuck it to your desktop.\n"));
    ASSERT_EQ(model().stickies().size(), before + 1);
    const QString made = model().stickies().constLast()->plainText();
    EXPECT_EQ(graphemeCount(made), 2000);
    // The excess has to come off the end and leave the emoji whole, skin tone included.
    EXPECT_TRUE(made.startsWith(emoji));
}

// A call is answered before its window work, and the work of a burst is done together: pairs of
// hide-all toggles cancel out.
TEST_F(IntentCommandTest, aBurstOfCallsIsAnsweredFirstAndItsWindowWorkDoneOnce)
{
    const bool hidden = model().device().hidden;
    const qsizetype toasts = harness.toasts.shown.size();
    const qsizetype stickies = model().stickies().size();
    // Called in the app's own thread, the call returns before the desk changes.
    intents.ToggleHideAll();
    EXPECT_EQ(model().device().hidden, hidden);
    EXPECT_TRUE(intents.workPending());
    settle();
    EXPECT_EQ(model().device().hidden, !hidden);
    EXPECT_EQ(harness.toasts.shown.size(), toasts + 1);

    QList<QDBusPendingCall> pending;
    // The bus lets one connection wait for at most 128 replies.
    for (int i = 0; i < 101; ++i) {
        // asyncCall returns without waiting for the reply, so the calls pile up on the bus as a
        // burst.
        pending << client.asyncCall(QDBusMessage::createMethodCall(IntentsBus::serviceName, IntentsBus::objectPath,
                                                                   IntentsBus::interfaceName, QStringLiteral("ToggleHideAll")));
    }
    for (int i = 0; i < 20; ++i) {
        QDBusMessage message = QDBusMessage::createMethodCall(IntentsBus::serviceName, IntentsBus::objectPath,
                                                              IntentsBus::interfaceName, QStringLiteral("NewSticky"));
        message.setArguments({QStringLiteral("note %1").arg(i)});
        pending << client.asyncCall(message);
    }
    // The app answers from this thread: wait with its loop running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(pending.cbegin(), pending.cend(), [](const QDBusPendingCall& call) { return call.isFinished(); }); },
                                PrivateSessionBus::bound));
    for (const QDBusPendingCall& call : pending)
        EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
    settle();
    // The direct toggle and the 101 from the bus make 102 flips; an even number brings the desk
    // back to where it started.
    EXPECT_EQ(model().device().hidden, hidden);
    // Unlike toggles, new stickies do not cancel out: however the calls are batched, each one must
    // leave its sticky.
    EXPECT_EQ(model().stickies().size(), stickies + 20);
    // The calls arrive in a few batches, each worked off at once: nowhere near a toast per toggle.
    EXPECT_LT(harness.toasts.shown.size() - toasts, 50);
}

TEST_F(IntentCommandTest, aNewStickyWithoutTextAsksForItOnATerminal)
{
    QString answer = QStringLiteral("buy milk\n");
    QTextStream in(&answer);
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // Called without the cli() helper in order to pass `in`, which plays the terminal; settle()
    // therefore has to follow by hand before the model is read.
    EXPECT_EQ(IntentCommand::run({IntentCommand::flag, QStringLiteral("new-sticky")}, client, outStream, errStream, &in),
              IntentCommand::ok)
        << err.toStdString();
    // The prompt ends without a line break, so the confirmation follows it on the same line.
    EXPECT_EQ(out, QStringLiteral("What should the sticky say? Stuck it to your desktop.\n"));
    settle();
    // The line break that ended the answer is not part of the sticky's text.
    EXPECT_EQ(model().stickies().constLast()->plainText(), QStringLiteral("buy milk"));

    // Nothing to read is no text.
    QString nothing;
    QTextStream empty(&nothing);
    EXPECT_EQ(IntentCommand::run({IntentCommand::flag, QStringLiteral("new-sticky")}, client, outStream, errStream, &empty),
              IntentCommand::usage);
}

TEST_F(IntentCommandTest, commandLinesThatDoNotReadAreUsageErrorsAndChangeNothing)
{
    const QString bad = QStringLiteral("not-a-uuid");
    // Covers a missing or unknown command, a missing text or id, an option that the command does
    // not take, an option without its value, and an id that does not parse.
    const QList<QStringList> table{
        {},
        {QStringLiteral("fly")},
        {QStringLiteral("new-sticky")},
        {QStringLiteral("new-sticky"), QStringLiteral("--set"), QStringLiteral("x")},
        {QStringLiteral("quick-capture"), QStringLiteral("--text"), QStringLiteral("x")},
        {QStringLiteral("switch-set")},
        {QStringLiteral("switch-set"), QStringLiteral("--set"), bad},
        {QStringLiteral("focus-filter"), QStringLiteral("--set"), bad},
        {QStringLiteral("focus-filter"), QStringLiteral("--set")},
    };
    const qsizetype stickies = model().stickies().size();
    for (const QStringList& words : table) {
        const Result result = cli(words);
        EXPECT_EQ(result.code, IntentCommand::usage) << words.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String("usage:")));
    }
    // Counted over the whole table: a command line that is rejected must not have created a sticky
    // or opened the capture panel on the way.
    EXPECT_EQ(model().stickies().size(), stickies);
    EXPECT_TRUE(capture.shown.isEmpty());
}

TEST_F(IntentCommandTest, malformedIdsOnTheBusAreInvalidArgs)
{
    const QString invalid = QDBusError::errorString(QDBusError::InvalidArgs);
    // The third call mixes a well-formed id with a bad one: a single malformed id rejects the
    // whole request, while a well-formed id that matches no set is simply left out of the answer.
    for (const QDBusMessage& reply : {call(QStringLiteral("SwitchSet"), {QStringLiteral("{not}")}),
                                      call(QStringLiteral("ApplyFocusFilter"), {QStringLiteral("12345")}),
                                      call(QStringLiteral("DesktopSets"),
                                           {QStringList{setIdText(QUuid::createUuid()), QStringLiteral("x")}})})
        EXPECT_EQ(reply.errorName(), invalid);
}

// An id that parses but names no set is no error, unlike a malformed one: a saved shortcut may
// outlive its set.
TEST_F(IntentCommandTest, aStaleSetSucceedsWithoutChangingTheDesk)
{
    addSet(QStringLiteral("Work"), QList<QUuid>{}, 0);
    // Hidden first because switching to an existing set shows the desk again, so a switch wrongly
    // carried out would also be seen in the compared state.
    model().deskOps().toggleHidden();
    const DeviceState before = model().device();

    EXPECT_EQ(cli({QStringLiteral("switch-set"), QStringLiteral("--set"), setIdText(QUuid::createUuid())}).code, IntentCommand::ok);
    EXPECT_EQ(cli({QStringLiteral("focus-filter"), QStringLiteral("--set"), setIdText(QUuid::createUuid())}).code,
              IntentCommand::ok);
    EXPECT_EQ(model().device(), before);
}

TEST_F(IntentCommandTest, theFocusFilterWithoutASetTakesTheFirstWholeDeskSetAndKeepsAHiddenDeskHidden)
{
    // Work comes first in order but lists its members, so the filter has to pass over it and take
    // the set with nullopt members. Picking simply the first set would fail here.
    addSet(QStringLiteral("Work"), QList<QUuid>{QUuid::createUuid()}, 0);
    DesktopSet* everything = addSet(QStringLiteral("Everything"), std::nullopt, 1);
    DesktopSet* work = model().sets().constFirst();
    model().deskOps().toggleHidden();
    ASSERT_TRUE(model().device().hidden);

    EXPECT_EQ(cli({QStringLiteral("focus-filter")}).code, IntentCommand::ok);
    EXPECT_EQ(model().device().activeSet, everything->uuid());
    // The filter changes the active set only; the desk hidden above must not reappear because of
    // it.
    EXPECT_TRUE(model().device().hidden);

    // Switching by hand brings the desk back.
    EXPECT_EQ(cli({QStringLiteral("switch-set"), QStringLiteral("--set"), setIdText(work->uuid())}).code, IntentCommand::ok);
    EXPECT_EQ(model().device().activeSet, work->uuid());
    EXPECT_FALSE(model().device().hidden);
}

TEST_F(IntentCommandTest, withoutAWholeDeskSetTheFocusFilterChangesNothing)
{
    addSet(QStringLiteral("Work"), QList<QUuid>{QUuid::createUuid()}, 0);
    const DeviceState before = model().device();
    const qsizetype toasts = harness.toasts.shown.size();
    // Having no set to fall back on still counts as success for the caller, and no toast is shown
    // for it.
    EXPECT_EQ(cli({QStringLiteral("focus-filter")}).code, IntentCommand::ok);
    EXPECT_EQ(model().device(), before);
    EXPECT_EQ(harness.toasts.shown.size(), toasts);
}

TEST_F(IntentCommandTest, hideAllFlipsTheDeskAndQuickCaptureOpensAnEmptyPanel)
{
    const bool hidden = model().device().hidden;
    EXPECT_EQ(cli({QStringLiteral("toggle-hide-all")}).code, IntentCommand::ok);
    EXPECT_EQ(model().device().hidden, !hidden);
    EXPECT_EQ(cli({QStringLiteral("quick-capture")}).code, IntentCommand::ok);
    // Exactly one opening, and with nullopt, so no prefill was passed along.
    EXPECT_EQ(capture.shown, (QList<std::optional<QString>>{std::nullopt}));
}

TEST_F(IntentCommandTest, setsAreListedInTheModelsOrderAndStaleIdsAreLeftOut)
{
    // Inserted in the reverse of their order values, so a list in insertion order would fail.
    DesktopSet* second = addSet(QStringLiteral("Second"), QList<QUuid>{}, 1);
    DesktopSet* first = addSet(QStringLiteral("First"), std::nullopt, 0);

    const Result listed = cli({QStringLiteral("list-sets")});
    EXPECT_EQ(listed.code, IntentCommand::ok);
    EXPECT_EQ(listed.out, QStringLiteral("%1\tFirst\n%2\tSecond\n").arg(setIdText(first->uuid()), setIdText(second->uuid())));

    // Asked in the other order, with a stale id and a repeat, the model's order and one of each.
    const QDBusMessage reply = call(QStringLiteral("DesktopSets"),
        {QStringList{setIdText(second->uuid()), setIdText(QUuid::createUuid()), setIdText(first->uuid()), setIdText(second->uuid())}});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply carries an array of structures still in D-Bus form; qdbus_cast turns it into the
    // list of entities.
    const auto sets = qdbus_cast<QList<IntentActions::SetEntity>>(reply.arguments().constFirst());
    EXPECT_EQ(sets, (QList<IntentActions::SetEntity>{{first->uuid(), QStringLiteral("First")},
                                                      {second->uuid(), QStringLiteral("Second")}}));
}

TEST_F(IntentCommandTest, aFocusFilterShowsItsSetOrEverything)
{
    DesktopSet* work = addSet(QStringLiteral("Work"), QList<QUuid>{}, 0);
    // The last id is well formed but matches no set, and it falls back to the title "Everything"
    // without an error.
    const QList<std::pair<QString, QString>> table{
        {QString(), QStringLiteral("Everything")},
        {setIdText(work->uuid()), QStringLiteral("Work")},
        {setIdText(QUuid::createUuid()), QStringLiteral("Everything")},
    };
    for (const auto& [set, title] : table) {
        const QDBusMessage reply = call(QStringLiteral("FocusFilterDisplay"), {set});
        // Stops before the two at() calls below, which need both arguments to be there.
        ASSERT_EQ(reply.arguments().size(), 2) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.arguments().at(0).toString(), title);
        EXPECT_EQ(reply.arguments().at(1).toString(), QStringLiteral("Dorvane desktop set"));
    }
}

TEST_F(IntentCommandTest, theShortcutPhrasesNameTheAppAndEachSet)
{
    addSet(QStringLiteral("Work"), QList<QUuid>{}, 0);
    const QDBusMessage reply = call(QStringLiteral("AppShortcuts"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const auto shortcuts = qdbus_cast<QList<IntentActions::Shortcut>>(reply.arguments().constFirst());
    QStringList phrases;
    for (const IntentActions::Shortcut& shortcut : shortcuts)
        phrases << shortcut.phrase;
    // The last phrase is built from the name of the set added above; the others stand before it in
    // a fixed order.
    EXPECT_EQ(phrases, (QStringList{QStringLiteral("New sticky in Dorvane"), QStringLiteral("Make a Dorvane sticky"),
                                    QStringLiteral("Capture with Dorvane"), QStringLiteral("Dorvane quick capture"),
                                    QStringLiteral("Hide stickies in Dorvane"), QStringLiteral("Switch to Work in Dorvane")}));
}

// Uses no fixture, because the fixture would register the service. Here the bus itself runs but
// nobody owns the service name, and the command must report that with an exit code of its own.
TEST(IntentCommandReach, noAppOnTheBusIsUnreachable)
{
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    EXPECT_EQ(IntentCommand::run({IntentCommand::flag, QStringLiteral("toggle-hide-all")}, bus.connect(QStringLiteral("c")),
                                 outStream, errStream),
              IntentCommand::unreachable);
    EXPECT_TRUE(err.contains(QLatin1String("not reachable")));
}

} // namespace
