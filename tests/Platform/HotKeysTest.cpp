/*
 * Checks the rules for global shortcuts kept by name: which combinations are accepted, how
 * handlers stay with a name while its shortcut changes, and how shortcuts are saved and loaded.
 * Most tests use FakeHotKeys, where press, release and tap play the keyboard and grabbed shows
 * which combinations are held. The last one makes real XcbHotKeys objects where X11 is absent. The
 * file has its own main, because a QGuiApplication must exist while the tests run.
 */
#include "FakeHotKeys.h"
#include "XcbHotKeys.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes the first combination of the sequence only, so the text should name a single one, such as
// "Ctrl+Shift+N".
QKeyCombination keys(const char* text)
{
    return QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText)[0];
}

struct ShortcutCase {
    const char* sequence;
    bool accepted;
};

} // namespace

TEST(HotKeys, acceptsOnlySingleKeysThatCannotSwallowTyping)
{
    const ShortcutCase cases[] = {
        {"Ctrl+Shift+N", true},
        {"Alt+Space", true},
        {"Meta+Alt+Ctrl+1", true},
        {"F13", true},
        {"Shift+F2", true},
        {"N", false},            // plain typing
        {"Shift+N", false},      // capital letters
        {"Ctrl+K, Ctrl+C", false}, // two keys in a row
    };
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.sequence);
        // A new object for each case, so that no earlier shortcut can be the cause of a refusal.
        FakeHotKeys hotKeys;
        EXPECT_EQ(hotKeys.setShortcut("capture", QKeySequence::fromString(c.sequence)), c.accepted);
        EXPECT_EQ(hotKeys.shortcut("capture").has_value(), c.accepted);
    }
    FakeHotKeys hotKeys;
    // Control held with Control as the key is a modifier by itself, with no key to fire on.
    EXPECT_FALSE(hotKeys.setShortcut("capture", QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Control))));
}

TEST(HotKeys, handlersFollowTheNameThroughShortcutChanges)
{
    FakeHotKeys hotKeys;
    QStringList calls;
    // Handlers are registered before the name has a shortcut and are not registered again below,
    // which shows that they belong to the name and not to the keys.
    hotKeys.onKeyDown("newSticky", [&] { calls << "down"; });
    hotKeys.onKeyUp("newSticky", [&] { calls << "up"; });

    // No shortcut yet: nothing is grabbed and nothing fires.
    hotKeys.tap(keys("Ctrl+Shift+N"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(hotKeys.displayText("newSticky"), QString());

    ASSERT_TRUE(hotKeys.setShortcut("newSticky", QKeySequence("Ctrl+Shift+N")));
    EXPECT_TRUE(hotKeys.isGrabbed("newSticky"));
    hotKeys.press(keys("Ctrl+Shift+N"));
    EXPECT_EQ(calls, QStringList({"down"}));
    hotKeys.release(keys("Ctrl+Shift+N"));
    EXPECT_EQ(calls, QStringList({"down", "up"}));

    // A new recording releases the old keys and fires without registering again.
    ASSERT_TRUE(hotKeys.setShortcut("newSticky", QKeySequence("Ctrl+Alt+M")));
    // The set holds just the new combination, so the old one was released when the shortcut
    // changed.
    EXPECT_EQ(hotKeys.grabbed, QSet<QKeyCombination>({keys("Ctrl+Alt+M")}));
    calls.clear();
    hotKeys.tap(keys("Ctrl+Alt+M"));
    EXPECT_EQ(calls, QStringList({"down", "up"}));

    hotKeys.removeShortcut("newSticky");
    EXPECT_TRUE(hotKeys.grabbed.isEmpty());
    EXPECT_FALSE(hotKeys.shortcut("newSticky"));
}

TEST(HotKeys, oneCombinationBelongsToOneName)
{
    FakeHotKeys hotKeys;
    int palette = 0, capture = 0;
    hotKeys.onKeyUp("palette", [&] { ++palette; });
    hotKeys.onKeyUp("capture", [&] { ++capture; });
    ASSERT_TRUE(hotKeys.setShortcut("palette", QKeySequence("Ctrl+Alt+K")));
    // The name that had the combination first keeps it, and the refused name is left without a
    // shortcut.
    EXPECT_FALSE(hotKeys.setShortcut("capture", QKeySequence("Ctrl+Alt+K")));
    EXPECT_FALSE(hotKeys.shortcut("capture"));
    hotKeys.tap(keys("Ctrl+Alt+K"));
    EXPECT_EQ(palette, 1);
    EXPECT_EQ(capture, 0);
    // The keypad's 1 is a key of its own, not the 1 above the letters.
    ASSERT_TRUE(hotKeys.setShortcut("set1", QKeySequence("Ctrl+1")));
    EXPECT_TRUE(hotKeys.setShortcut("set2", QKeySequence("Ctrl+Num+1")));
    EXPECT_EQ(hotKeys.shortcut("set2"), QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1));
    // Setting a name's own combination again changes nothing.
    EXPECT_TRUE(hotKeys.setShortcut("palette", QKeySequence("Ctrl+Alt+K")));
    EXPECT_TRUE(hotKeys.isGrabbed("palette"));
}

TEST(HotKeys, aKeyHeldByAnotherProgramIsKeptButDoesNotFire)
{
    FakeHotKeys hotKeys;
    // Marked as taken before setShortcut, so the attempt to grab it fails. True from setShortcut
    // means that the shortcut was kept, not that it was grabbed; isGrabbed tells the two apart.
    hotKeys.takenElsewhere.insert(keys("Alt+Space"));
    int fired = 0;
    hotKeys.onKeyUp("capture", [&] { ++fired; });
    EXPECT_TRUE(hotKeys.setShortcut("capture", QKeySequence("Alt+Space")));
    EXPECT_FALSE(hotKeys.isGrabbed("capture"));
    EXPECT_EQ(hotKeys.displayText("capture"), QStringLiteral("Alt+Space"));
    hotKeys.tap(keys("Alt+Space"));
    EXPECT_EQ(fired, 0);
}

TEST(HotKeys, settingsKeepEachNamesShortcutAndReadBadEntriesAsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    {
        FakeHotKeys hotKeys;
        ASSERT_TRUE(hotKeys.setShortcut("capture", QKeySequence("Alt+Space")));
        // Built from the key itself, because in the text of a sequence a comma separates one key
        // from the next.
        ASSERT_TRUE(hotKeys.setShortcut("palette", QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Comma))));
        ASSERT_TRUE(hotKeys.setShortcut("set1", QKeySequence("Ctrl+Alt+Meta+1")));
        // Set and then removed, so save meets a name it knows that has no shortcut and has to
        // delete the entry written for it below.
        hotKeys.removeShortcut("set1");
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(HotKeys::settingsKey("set1"), "Ctrl+Alt+1"); // a stale entry save must clear
        // Three entries that load must read as no shortcut: two keys in a row, a plain letter and
        // a number that is not a shortcut's text.
        settings.setValue(HotKeys::settingsKey("alerts"), "Ctrl+K, Ctrl+C");
        settings.setValue(HotKeys::settingsKey("newSticky"), "N");
        settings.setValue(HotKeys::settingsKey("presentation"), 42);
        hotKeys.save(settings);
    }
    // The first QSettings wrote its changes when it was destroyed at the end of the block above,
    // so this one reads the finished file.
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(HotKeys::settingsKey("set1")));

    FakeHotKeys hotKeys;
    hotKeys.load(settings, {"capture", "palette", "set1", "alerts", "newSticky", "presentation"});
    EXPECT_EQ(hotKeys.shortcut("capture"), keys("Alt+Space"));
    EXPECT_EQ(hotKeys.shortcut("palette"), QKeyCombination(Qt::ControlModifier, Qt::Key_Comma));
    EXPECT_TRUE(hotKeys.isGrabbed("palette"));
    for (const char* none : {"set1", "alerts", "newSticky", "presentation"})
        EXPECT_FALSE(hotKeys.shortcut(none)) << none;
}

TEST(HotKeys, designModifiersMapOntoTheDesktopsAndShowInNativeText)
{
    using M = HotKeys::DesignModifier;
    // Command becomes Ctrl and Option becomes Alt, as the two texts below show, which leaves Meta
    // for the design's Control.
    const QKeyCombination legacy(HotKeys::modifiers({M::Control, M::Option, M::Command}), Qt::Key_N);
    EXPECT_EQ(legacy.keyboardModifiers(), Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(HotKeys::displayText(QKeyCombination(HotKeys::modifiers({M::Command, M::Shift}), Qt::Key_N)),
              QStringLiteral("Ctrl+Shift+N"));
    EXPECT_EQ(HotKeys::displayText(QKeyCombination(HotKeys::modifiers({M::Option}), Qt::Key_Space)),
              QStringLiteral("Alt+Space"));
}

TEST(XcbHotKeys, withoutX11ItIsUnavailableSaysSoOnceAndKeepsShortcuts)
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local variable.
    static int lines = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains("hot keys"))
            ++lines;
    });
    XcbHotKeys first;
    // The second object must add no message, so the count of one also relies on no earlier test
    // having made an XcbHotKeys in this process.
    XcbHotKeys second;
    qInstallMessageHandler(previous);

    EXPECT_FALSE(first.available());
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(first.setShortcut("capture", QKeySequence("Alt+Space")));
    EXPECT_FALSE(first.isGrabbed("capture"));
    EXPECT_EQ(first.displayText("capture"), QStringLiteral("Alt+Space"));
}

int main(int argc, char** argv)
{
    // Made before GoogleTest reads the arguments: it takes out those meant for Qt, such as
    // -platform, and leaves the rest.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
