/*
 * Runs the Shortcuts pane against a fake hot key service that can be tapped like a keyboard and
 * told which combinations another program holds. A key pressed in a recording box is offered to
 * the service: if accepted, it shows in the box, is stored under `hotKeys/` and fires its handler;
 * if refused, the old key stays in force and the row says why. Rows for sets follow the model,
 * while their keys belong to the position in the list and not to the set.
 */
#include "FakeHotKeys.h"
#include "FakeStickyServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Settings/ShortcutRecorder.h"
#include "Settings/ShortcutSettings.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "UI/KeyRecording.h"

#include <QLabel>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Recorded with success in one test; two others put it in `takenElsewhere` first to have it
// refused.
const QKeyCombination kCtrlShiftSpace(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Space);

class ShortcutSettingsTest : public ::testing::Test {
protected:
    // Runs once the members are built, so the harness already has its settings when the service
    // loads every name from them.
    void SetUp() override { hotKeys.load(settings(), HotKeyName::all()); }
    // Kept apart from SetUp() so that a test can first add sets or mark combinations as taken. The
    // pane is shown at once because rowMessage() goes by what is visible.
    void make()
    {
        pane = std::make_unique<ShortcutSettings>(harness.model, hotKeys, settings());
        pane->resize(600, 460);
        pane->show();
    }
    QSettings& settings() { return harness.model.prefs().settings(); }
    // Only the name and the position matter here, so there is no member list and no Focus. `order`
    // decides which of the `set1`, `set2` keys belongs to the row.
    DesktopSet* addSet(const QString& name, qint64 order)
    {
        auto* made = harness.model.context().insert(std::make_unique<DesktopSet>(name, std::nullopt, order, std::nullopt));
        harness.model.reload();
        return made;
    }
    // Null when no box has the name, so ask only for names that have a row in the pane.
    ShortcutRecorder* recorder(const QString& name)
    {
        for (ShortcutRecorder* found : pane->recorders()) {
            if (found->name() == name)
                return found;
        }
        return nullptr;
    }
    // The note under the row of `name`, empty while hidden.
    QString rowMessage(const QString& name)
    {
        // Searched for under the box's own parent, so that a note in another row is not taken for
        // this one.
        auto* label = recorder(name)->parentWidget()->findChild<QLabel*>(QStringLiteral("rowMessage"));
        return label && label->isVisible() ? label->text() : QString();
    }
    void press(ShortcutRecorder* box, QKeyCombination keys)
    {
        // keyClick() wants the key and the modifiers apart. The keypad flag is one of the
        // modifiers in Qt and so survives the split.
        QTest::keyClick(box, keys.key(), keys.keyboardModifiers());
    }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    FakeHotKeys hotKeys;
    // Declared last and so destroyed first, while the model and the service it was given still
    // exist.
    std::unique_ptr<ShortcutSettings> pane;
};

TEST_F(ShortcutSettingsTest, theCommandRowsComeFirstThenTheFirstNineSetsByPosition)
{
    // Twelve sets for nine rows, so sets 10 to 12 get none. Positions are numbers: "Set 10" does
    // not slip in behind "Set 1" as it would when sorted by text.
    for (int i = 1; i <= 12; ++i)
        addSet(QStringLiteral("Set %1").arg(i), i);
    make();
    QStringList titles;
    for (const ShortcutSettings::Command& command : ShortcutSettings::commands())
        titles << command.title;
    EXPECT_EQ(titles, QStringList({"Quick Capture", "New Sticky", "Paste as Sticky", "Hide / Show All",
                                   "Presentation Mode", "Command Palette", "Focus Alerts (keyboard)"}));
    EXPECT_EQ(pane->setRowTitles(), QStringList({"Set 1", "Set 2", "Set 3", "Set 4", "Set 5", "Set 6", "Set 7",
                                                 "Set 8", "Set 9"}));
    QStringList names;
    for (ShortcutRecorder* box : pane->recorders())
        names << box->name();
    // With nine sets present, the boxes of the command rows and the set rows together give the
    // full list of names in the same order, so no name is left without a box.
    EXPECT_EQ(names, HotKeyName::all());
    // A fresh install has no shortcut anywhere.
    for (ShortcutRecorder* box : pane->recorders())
        EXPECT_TRUE(box->shownText().isEmpty()) << box->name().toStdString();
}

TEST_F(ShortcutSettingsTest, setRowsFollowRenamesAndDeletionsAndKeysStayWithThePosition)
{
    make();
    EXPECT_TRUE(pane->setRowTitles().isEmpty());
    DesktopSet* first = addSet("Work", 0);
    addSet("Home", 1);
    addSet("Focus", 2);
    EXPECT_EQ(pane->setRowTitles(), QStringList({"Work", "Home", "Focus"}));
    const QKeyCombination one(Qt::ControlModifier | Qt::AltModifier, Qt::Key_1);
    // Given to the first position, which "Work" holds at this point.
    ASSERT_TRUE(hotKeys.setShortcut(QStringLiteral("set1"), QKeySequence(one)));

    // A rename on the Sets tab shows when this tab shows again.
    harness.model.sets().at(1)->setName("Evening");
    // No reload follows the rename; the titles only have to be right once the pane has been shown
    // again.
    pane->hide();
    pane->show();
    EXPECT_EQ(pane->setRowTitles(), QStringList({"Work", "Evening", "Focus"}));

    harness.model.context().remove(first);
    harness.model.reload();
    // Here the reload alone has to be enough, without hiding the pane.
    EXPECT_EQ(pane->setRowTitles(), QStringList({"Evening", "Focus"}));
    // "Evening" has moved up into the first place and takes over Ctrl+Alt+1; the key did not go
    // away with "Work".
    EXPECT_EQ(recorder("set1")->shownText(), HotKeys::displayText(one));
}

TEST_F(ShortcutSettingsTest, aRecordedKeyFiresAtOnceIsKeptAndStopsWhenCleared)
{
    make();
    int captures = 0;
    // The handler is tied to the name and not to a combination, so it can be registered before any
    // key is recorded, and recording needs no further step to make it fire.
    hotKeys.onKeyUp(HotKeyName::capture, [&] { ++captures; });
    ShortcutRecorder* box = recorder(HotKeyName::capture);
    // 20 pixels from the left edge is clear of the cross, which sits at the right end of the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, box->height() / 2));
    ASSERT_TRUE(box->recording());
    press(box, kCtrlShiftSpace);
    EXPECT_FALSE(box->recording());
    EXPECT_EQ(box->shownText(), "Ctrl+Shift+Space");
    EXPECT_EQ(settings().value("hotKeys/capture").toString(), "Ctrl+Shift+Space");
    hotKeys.tap(kCtrlShiftSpace);
    EXPECT_EQ(captures, 1);

    // The cross at the box's end clears it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
    EXPECT_FALSE(box->recording());
    EXPECT_TRUE(box->shownText().isEmpty());
    // Clearing removes the entry; contains() would still be true for one stored as an empty text.
    EXPECT_FALSE(settings().contains("hotKeys/capture"));
    hotKeys.tap(kCtrlShiftSpace);
    EXPECT_EQ(captures, 1);
}

TEST_F(ShortcutSettingsTest, combinationsThatCannotWorkAreRefusedWithTheReasonInTheRow)
{
    const QKeyCombination before(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C);
    const QKeyCombination sticky(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N);
    hotKeys.takenElsewhere.insert(kCtrlShiftSpace);
    make();
    // Set directly on the service, to give the box a working key that the refusals below must
    // leave alone.
    ASSERT_TRUE(hotKeys.setShortcut(HotKeyName::capture, QKeySequence(before)));
    ASSERT_TRUE(hotKeys.setShortcut(HotKeyName::newSticky, QKeySequence(sticky)));
    ShortcutRecorder* box = recorder(HotKeyName::capture);

    struct Case {
        QKeyCombination keys;
        const char* message;
        // A key without a proper modifier leaves the box waiting for a better one, while a clash
        // with a combination in use ends the recording.
        bool stillRecording;
    };
    const Case cases[] = {
        {kCtrlShiftSpace, "Ctrl+Shift+Space is taken by another program.", false},
        {sticky, "Ctrl+Alt+N is already used for New Sticky.", false},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_A), "Use Ctrl, Alt or Meta with the key.", true},
    };
    for (const Case& c : cases) {
        // The Shift+A case leaves the box recording, so a case added after it would otherwise
        // start halfway through.
        box->cancelRecording();
        box->startRecording();
        press(box, c.keys);
        EXPECT_EQ(rowMessage(HotKeyName::capture), c.message);
        EXPECT_EQ(box->recording(), c.stillRecording) << c.message;
        // A refusal must cost nothing: the old combination is still the one set, and it is still
        // grabbed.
        EXPECT_EQ(hotKeys.shortcut(HotKeyName::capture), before) << c.message;
        EXPECT_TRUE(hotKeys.isGrabbed(HotKeyName::capture)) << c.message;
    }
    // Escape gives up; a key that works clears the note.
    press(box, QKeyCombination(Qt::Key_Escape));
    // The box was still recording from the last case in the table, so this Escape had something to
    // end.
    EXPECT_FALSE(box->recording());
    EXPECT_EQ(hotKeys.shortcut(HotKeyName::capture), before);
    box->startRecording();
    // Meta is enough to satisfy the rule from the third case, and nothing else holds Meta+F5, so
    // the key is taken and the old note goes.
    press(box, QKeyCombination(Qt::MetaModifier, Qt::Key_F5));
    EXPECT_EQ(rowMessage(HotKeyName::capture), "");
    EXPECT_EQ(hotKeys.shortcut(HotKeyName::capture), QKeyCombination(Qt::MetaModifier, Qt::Key_F5));
}

TEST_F(ShortcutSettingsTest, whileRecordingTheAppsOwnKeysStandAsideAndKeypadKeysAreTheirOwn)
{
    make();
    ShortcutRecorder* sticky = recorder(HotKeyName::newSticky);
    EXPECT_FALSE(KeyRecording::active(sticky));
    sticky->startRecording();
    EXPECT_TRUE(KeyRecording::active(sticky));
    // Quit's keys are recorded, not run.
    press(sticky, QKeyCombination(Qt::ControlModifier, Qt::Key_Q));
    // An accepted key ends the recording by itself, without a call to cancelRecording().
    EXPECT_FALSE(KeyRecording::active(sticky));
    EXPECT_EQ(hotKeys.shortcut(HotKeyName::newSticky), QKeyCombination(Qt::ControlModifier, Qt::Key_Q));

    // The keypad's 1 and the 1 above the letters are two shortcuts.
    const QKeyCombination keypadOne(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1);
    ShortcutRecorder* palette = recorder(HotKeyName::palette);
    palette->startRecording();
    press(palette, keypadOne);
    EXPECT_EQ(hotKeys.shortcut(HotKeyName::palette), keypadOne);
    // The stored text keeps the two apart as well, through the `Num` part.
    EXPECT_EQ(settings().value("hotKeys/palette").toString(), "Ctrl+Num+1");
    ShortcutRecorder* capture = recorder(HotKeyName::capture);
    capture->startRecording();
    press(capture, QKeyCombination(Qt::ControlModifier, Qt::Key_1));
    // If Ctrl+1 were treated as equal to the palette's Ctrl+Num+1, this row would now say that it
    // is already used.
    EXPECT_EQ(rowMessage(HotKeyName::capture), "");
    EXPECT_EQ(hotKeys.shortcut(HotKeyName::capture), QKeyCombination(Qt::ControlModifier, Qt::Key_1));
}

TEST_F(ShortcutSettingsTest, looksRightInLightAndDark)
{
    addSet("Work", 0);
    addSet("Home", 1);
    hotKeys.takenElsewhere.insert(kCtrlShiftSpace);
    make();
    ASSERT_TRUE(hotKeys.setShortcut(HotKeyName::newSticky,
                                    QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_N))));
    // The picture is to show several states together: a refused key with its note here, a stored
    // key on New Sticky, a box still recording for the palette, and two set rows.
    ShortcutRecorder* box = recorder(HotKeyName::capture);
    box->startRecording();
    press(box, kCtrlShiftSpace);
    recorder(HotKeyName::palette)->startRecording();
    for (const bool dark : {false, true}) {
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        QCoreApplication::processEvents();
        saveGrab(pane->grab(), dark ? "settings-shortcuts-dark" : "settings-shortcuts-light");
    }
    Theme::applyAppearance(Prefs::Appearance::light);
}

} // namespace
