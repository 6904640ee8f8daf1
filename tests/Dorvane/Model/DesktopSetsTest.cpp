/*
 * Checks applying, saving and deleting desktop sets, and what the device state, the toasts and the
 * undo history hold afterwards. Every test starts from the same desk of loose stickies and one
 * pad, built outside the undo history. Sets are added by a helper whose order value fixes their
 * position in the list. Two parameterised suites run one test body over a table of starting states
 * and expected outcomes.
 */
#include "FakeModelServices.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/DeskOps.h"
#include "Model/SettingsOpenerService.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the requested tabs in order instead of opening a window, so a test can press a toast's
// button and see where it leads.
class RecordingSettings : public SettingsOpenerService {
public:
    QList<std::optional<SettingsOpener::Tab>> opened;
    void open(std::optional<SettingsOpener::Tab> tab) override { opened << tab; }
};

class DesktopSetsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    // Declared after the harness, so it is destroyed first. TearDown takes it out of the model
    // before that, or the model would be left holding a dangling pointer.
    RecordingSettings settings;
    // Four loose stickies, a pad with one sheet, and a sheet's own uuid.
    QList<QUuid> loose;
    QUuid padID;
    QUuid sheetID;

    void SetUp() override
    {
        model.setSettingsOpener(&settings);
        // Without this the inserts of the fixture could end up in the undo history that the tests
        // examine by action name.
        model.withoutUndo([&] {
            for (int i = 0; i < 4; ++i) {
                auto* s = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
                // The clock is fixed, so without the offset the four stickies would share one
                // creation time and have no defined order by creation.
                s->setCreated(Clock::now().addSecs(i));
                loose << s->uuid();
            }
            auto* p = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
            padID = p->uuid();
            auto* sheet = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sheet->setCreated(Clock::now().addSecs(10));
            sheet->setPadUUID(padID);
            sheetID = sheet->uuid();
        });
        model.reload();
    }
    void TearDown() override { model.setSettingsOpener(nullptr); }

    // For members, nullopt means the whole desk, while an empty list means a set with nothing in
    // it.
    DesktopSet* set(const QString& name, const std::optional<QList<QUuid>>& members, qint64 order,
                    const std::optional<QString>& focus = std::nullopt)
    {
        DesktopSet* made = nullptr;
        model.withoutUndo([&] { made = model.context().insert(std::make_unique<DesktopSet>(name, members, order, focus)); });
        model.reload();
        return made;
    }
    QString lastToast() const { return harness.toasts.shown.isEmpty() ? QString() : harness.toasts.shown.last().text; }
    DeviceState stored() const { return DeviceState::load(folder.path()); }
};

struct ApplyCase {
    const char* name;
    bool hidden;
    bool presentation;
    bool fromFocus;
    const char* toast;
    bool hiddenAfter;
};

// Five is the four loose stickies plus the pad; the sheet is not counted on its own. Switching by
// hand brings a hidden desk back. Switching by focus leaves it hidden and so counts 0.
// Presentation outlasts even a switch by hand, which also gives 0.
const ApplyCase kApplyCases[] = {
    {"byHand", false, false, false, "Work set · 5 on desk · turns on with Deep Work", false},
    {"byHandWhileHidden", true, false, false, "Work set · 5 on desk · turns on with Deep Work", false},
    {"byFocusWhileHidden", true, false, true, "Work set · 0 on desk · turns on with Deep Work", true},
    {"inPresentation", false, true, false, "Work set · 0 on desk · turns on with Deep Work", false},
};

class ApplySet : public DesktopSetsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplySet, switchesTheDeskAndCountsWhatIsNowOnIt)
{
    const ApplyCase& c = GetParam();
    set(QStringLiteral("Everything"), std::nullopt, 0);
    DesktopSet* work = set(QStringLiteral("Work"), loose + QList<QUuid>{padID}, 1, QStringLiteral("Deep Work"));
    model.updateDevice([&](DeviceState& device) {
        device.hidden = c.hidden;
        device.presentation = c.presentation;
    });

    model.deskOps().applySet(work->uuid(), c.fromFocus);
    EXPECT_EQ(lastToast(), QString::fromUtf8(c.toast));
    EXPECT_FALSE(harness.toasts.shown.last().hasButton());
    EXPECT_EQ(model.device().activeSet, work->uuid());
    EXPECT_EQ(model.device().hidden, c.hiddenAfter);
    EXPECT_EQ(model.device().presentation, c.presentation);
    // Written at once, and the desk follows without animation.
    EXPECT_EQ(stored().activeSet, work->uuid());
    EXPECT_EQ(stored().hidden, c.hiddenAfter);
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("sync:0")));
}

// The row's name becomes part of the test's name, so Google Test needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sets, ApplySet, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopSetsTest, aBlankFocusNameIsNoFocusName)
{
    // An empty name and one of spaces both drop the "turns on with" part of the toast.
    for (const QString& blank : {QString(), QStringLiteral("  ")}) {
        DesktopSet* work = set(QStringLiteral("Work"), loose + QList<QUuid>{padID}, 0, blank);
        model.deskOps().applySet(work->uuid(), false);
        EXPECT_EQ(lastToast(), QStringLiteral("Work set · 5 on desk"));
    }
}

TEST_F(DesktopSetsTest, hotKeysReachSetsByPositionAndUnknownSetsDoNothing)
{
    set(QStringLiteral("A"), std::nullopt, 0);
    DesktopSet* b = set(QStringLiteral("B"), QList<QUuid>{loose.first()}, 1);
    set(QStringLiteral("C"), QList<QUuid>{}, 2);

    // Numbers count from zero, so 3 is past the end of three sets and changes nothing, while 1
    // further down reaches B.
    model.deskOps().applySetNumber(3); // the fourth hot key with three sets
    model.deskOps().applySet(QUuid::createUuid(), false);
    model.deskOps().applySet(std::nullopt, false);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    EXPECT_EQ(model.device().activeSet, std::nullopt);

    model.deskOps().applySetNumber(1);
    EXPECT_EQ(model.device().activeSet, b->uuid());
    EXPECT_EQ(lastToast(), QStringLiteral("B set · 1 on desk"));
}

TEST_F(DesktopSetsTest, savingRecordsWhatIsShownAndMakesItActive)
{
    set(QStringLiteral("A"), std::nullopt, 0);
    set(QStringLiteral("B"), QList<QUuid>{loose.at(1), loose.at(3), padID, sheetID}, 1);
    // With B active the desk shows the second and fourth loose stickies and the pad, and that is
    // what saving has to record.
    model.updateDevice([&](DeviceState& device) { device.activeSet = model.sets().at(1)->uuid(); });
    QStringList asked;
    model.deskOps().setHotKeyText([&](const QString& name) {
        asked << name;
        return name == QStringLiteral("set3") ? QStringLiteral("Ctrl+Alt+3") : QString();
    });

    model.deskOps().saveCurrentSet();
    ASSERT_EQ(model.sets().size(), 3);
    DesktopSet* saved = model.sets().last();
    // The name counts from one and the order from zero. With two sets present the new one is "Set
    // 3" with order 2, and its hot key is asked for as "set3".
    EXPECT_EQ(saved->name(), QStringLiteral("Set 3"));
    EXPECT_EQ(saved->order(), 2);
    EXPECT_EQ(saved->focusName(), std::nullopt);
    // Loose stickies in creation order, then pads; a sheet comes with its pad.
    EXPECT_EQ(saved->members(), (QList<QUuid>{loose.at(1), loose.at(3), padID}));
    EXPECT_EQ(model.device().activeSet, saved->uuid());
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Save Set"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("set3")});
    EXPECT_EQ(lastToast(), QStringLiteral("Saved “Set 3” · Ctrl+Alt+3"));
    const ToastMessage toast = harness.toasts.shown.last();
    ASSERT_TRUE(toast.hasButton());
    EXPECT_EQ(toast.actionTitle, QStringLiteral("Rename"));
    toast.action();
    EXPECT_EQ(settings.opened, QList<std::optional<SettingsOpener::Tab>>{SettingsOpener::Tab::sets});

    // Undone, the set is gone and the remembered id names nothing: the whole desk shows.
    model.undo();
    model.reload();
    EXPECT_EQ(model.sets().size(), 2);
    EXPECT_EQ(model.deskOps().activeSet(), nullptr);
    // The first loose sticky was not in the saved set, which held the second and fourth, so seeing
    // it proves the fallback to the whole desk.
    EXPECT_TRUE(model.deskOps().isShownOnDesk(loose.first()));
}

TEST_F(DesktopSetsTest, aSetSavedWhileTheDeskIsHiddenIsEmptyAndATenthHasNoHotKeyText)
{
    for (int i = 0; i < 9; ++i)
        set(QStringLiteral("S%1").arg(i), std::nullopt, i);
    // This callback answers for whatever name it gets, so a toast without a hot key shows that no
    // such text is used for the tenth set.
    model.deskOps().setHotKeyText([](const QString&) { return QStringLiteral("Ctrl+Alt+0"); });
    model.updateDevice([](DeviceState& device) { device.hidden = true; });

    model.deskOps().saveCurrentSet();
    // The list must be empty and not nullopt, which would make the set show the whole desk.
    EXPECT_EQ(model.sets().last()->members(), QList<QUuid>{});
    EXPECT_EQ(lastToast(), QStringLiteral("Saved “Set 10”"));
}

struct DeleteCase {
    const char* name;
    int deleted;                 // index into the three sets: the whole desk, X, Y
    std::optional<int> active;   // before
    std::optional<int> activeAfter;
    bool goes;
};

// The set without a list is refused and stays active. Deleting Y while X is active leaves X
// active. Deleting Y while it is active itself moves the active set from index 2 to index 0.
const DeleteCase kDeleteCases[] = {
    {"theWholeDeskSetStays", 0, 0, 0, false},
    {"anInactiveSet", 2, 1, 1, true},
    {"theActiveSetHandsOverToTheFirst", 2, 2, 0, true},
};

class DeleteSet : public DesktopSetsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteSet, deletesAndKeepsAnActiveSetThatExists)
{
    const DeleteCase& c = GetParam();
    const QList<DesktopSet*> sets{set(QStringLiteral("All"), std::nullopt, 0), set(QStringLiteral("X"), QList<QUuid>{}, 1),
                                  set(QStringLiteral("Y"), QList<QUuid>{loose.first()}, 2)};
    // The ids are noted before the deletion, so the expected values do not depend on reading a
    // deleted set.
    QList<QUuid> ids;
    for (const DesktopSet* s : sets)
        ids << s->uuid();
    if (c.active)
        model.updateDevice([&](DeviceState& device) { device.activeSet = ids.at(*c.active); });

    model.deskOps().deleteSet(*sets.at(c.deleted));
    EXPECT_EQ(sets.at(c.deleted)->isDeleted(), c.goes);
    EXPECT_EQ(model.device().activeSet, c.activeAfter ? std::optional<QUuid>(ids.at(*c.activeAfter)) : std::nullopt);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    if (c.goes) {
        EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Delete Set"));
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, DeleteSet, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopSetsTest, deletingTheActiveSetFirstInTheListActivatesTheFirstRemainingOne)
{
    DesktopSet* first = set(QStringLiteral("First"), QList<QUuid>{loose.first()}, 0);
    DesktopSet* second = set(QStringLiteral("Second"), QList<QUuid>{loose.last()}, 1);
    model.updateDevice([&](DeviceState& device) { device.activeSet = first->uuid(); });
    // The set being deleted is itself at position 0, so picking the first entry of a list that
    // still holds it would make it active again.
    model.deskOps().deleteSet(*first);
    EXPECT_EQ(model.device().activeSet, second->uuid());
    EXPECT_EQ(model.deskOps().activeSet(), second);

    // The last one leaves no active set behind.
    model.deskOps().deleteSet(*second);
    EXPECT_EQ(model.device().activeSet, std::nullopt);
}

} // namespace
