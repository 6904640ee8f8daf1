/*
 * Checks the login entries of the app and of its widget program against real files, each test
 * working under its own QTemporaryDir. XdgAutostart writes or removes the app's entry,
 * WidgetsCompanion does the same for the widgets' entry in that folder, and followWithWidgets ties
 * the second to the first, so it is called before registerApp. The tests act through these calls,
 * then read the folder back from disk. Failures are expected as a false return with the reason in
 * a QString.
 */
#include "DesktopEntry.h"
#include "WidgetsCompanion.h"
#include "XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A path that cannot be opened, such as a folder or a dangling link, gives the same empty bytes as
// an empty file, so presence has to be checked separately.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(XdgAutostart, registeringWritesAnEntryThatStartsTheAppAndUnregisteringRemovesIt)
{
    QTemporaryDir home;
    // Neither config nor autostart exists yet, so registering has to create both levels. The space
    // in "my apps" is what makes the Exec path need quotes.
    XdgAutostart item(home.filePath("config/autostart"), "/opt/my apps/dorvane");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    QString error;
    ASSERT_TRUE(item.registerApp(&error)) << error.toStdString();
    EXPECT_EQ(item.entryPath(), home.filePath("config/autostart/com.brenvik.dorvane.desktop"));
    const QByteArray entry = contents(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The line breaks at both ends of the pattern pin the whole line: the quotes close before
    // --autostart, which stays a separate argument, and nothing follows it.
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
    // registerApp is not called on this item, so the folder has to be made by hand before the
    // entry can be opened for writing.
    QDir().mkpath(home.filePath("autostart"));
    for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        QFile file(item.entryPath());
        // WriteOnly alone truncates, so the second round holds just its own key and not the Hidden
        // line of the first. The close below flushes the bytes before status reads them.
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
    // Creating or removing a name needs write permission on the folder, not on the file, so taking
    // it from the folder blocks both unregisterApp and registerApp.
    QFile::setPermissions(home.filePath("autostart"), QFile::ReadOwner | QFile::ExeOwner);
    // Root can write here regardless of the mode, and the refusals expected below would then not
    // happen. A probe that opens shows this, and the test is skipped.
    if (QFile(home.filePath("autostart/probe")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(item.unregisterApp(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.registerApp(&error));
    // Without the write permission QTemporaryDir could not delete the entry inside. The checks
    // above are EXPECT, not ASSERT, so that a failing one still reaches this line.
    QFile::setPermissions(home.filePath("autostart"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Creates the parent folders and replaces any earlier content; the file is closed on return, so
// callers can read or run it at once. A failing ASSERT leaves just this function, and the calling
// test goes on.
void writeAutostartFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(XdgAutostart, theWidgetProgramStartsAtLoginWhileTheAppDoesAndAWidgetIsPlaced)
{
    QTemporaryDir home;
    const QString folder = home.filePath("autostart");
    const QString widgetsEntry = WidgetsCompanion::autostartPath(folder);
    bool placed = false;
    XdgAutostart item(folder, "/usr/bin/dorvane");
    // The lambda holds a reference to placed, so changing the variable later changes the answer
    // the item gets at its next registerApp.
    item.followWithWidgets("/usr/bin/dorvane-widgets", [&placed] { return placed; });
    QString error;

    // The switch on with no widget: the app's entry only.
    ASSERT_TRUE(item.registerApp(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(widgetsEntry));
    // The widget program adds one: its entry comes beside the app's.
    placed = true;
    ASSERT_TRUE(WidgetsCompanion::keepLoginInStep(folder, "/usr/bin/dorvane-widgets", placed, &error));
    // Kept so that the entry written when the switch comes back on can be compared byte for byte
    // with this one.
    const QByteArray entry = contents(widgetsEntry);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nExec=/usr/bin/dorvane-widgets\n")) << entry.constData();
    // The switch follows: off removes both, on brings both back while a widget is placed.
    ASSERT_TRUE(item.unregisterApp(&error));
    EXPECT_FALSE(QFile::exists(widgetsEntry));
    ASSERT_TRUE(item.unregisterApp(&error));
    EXPECT_FALSE(QFile::exists(widgetsEntry));
    // With the app's entry gone, a placed widget is not enough: the call succeeds but writes
    // nothing.
    ASSERT_TRUE(WidgetsCompanion::keepLoginInStep(folder, "/usr/bin/dorvane-widgets", true, &error));
    EXPECT_FALSE(QFile::exists(widgetsEntry)) << "the app does not start at login";
    ASSERT_TRUE(item.registerApp(&error));
    EXPECT_EQ(contents(widgetsEntry), entry);
    // The last widget removed.
    ASSERT_TRUE(WidgetsCompanion::keepLoginInStep(folder, "/usr/bin/dorvane-widgets", false, &error));
    EXPECT_FALSE(QFile::exists(widgetsEntry));
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    // An entry the user switched off stays so, also when the app's switch goes off.
    writeAutostartFile(widgetsEntry, "[Desktop Entry]\nExec=/usr/bin/dorvane-widgets\nHidden=true\n");
    ASSERT_TRUE(WidgetsCompanion::keepLoginInStep(folder, "/usr/bin/dorvane-widgets", true, &error));
    EXPECT_TRUE(contents(widgetsEntry).contains("Hidden=true"));
    ASSERT_TRUE(item.unregisterApp(&error));
    EXPECT_TRUE(contents(widgetsEntry).contains("Hidden=true"));
    // Clears the user's entry for the next part. The app's own entry is already gone through the
    // unregisterApp above.
    QFile::remove(widgetsEntry);

    // No widget program to start: the switch says so rather than leaving the widgets behind.
    XdgAutostart lost(folder, "/usr/bin/dorvane");
    lost.followWithWidgets(QString(), [] { return true; });
    EXPECT_FALSE(lost.registerApp(&error));
    EXPECT_TRUE(error.contains("widgets")) << error.toStdString();
    // The false return does not mean that nothing was written: the app's entry was absent before
    // this registerApp, so enabled shows that it was written although the widgets' part failed.
    EXPECT_EQ(lost.status(), LoginItem::Status::enabled);
}

// What the entry's name holds, as far as the user could tell: kind, link target, bytes and mode.
struct EntryState {
    bool present = false;
    QString link;
    QByteArray bytes;
    QFile::Permissions permissions;
    // Compares member by member, so a field added here joins the comparison by itself.
    bool operator==(const EntryState&) const = default;
};

EntryState entryState(const QString& path)
{
    const QFileInfo info(path);
    EntryState state;
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to count a dangling link as present. Bytes and permissions are those of the target, and both
    // stay empty when there is none.
    state.present = info.exists() || info.isSymLink();
    state.link = info.isSymLink() ? info.symLinkTarget() : QString();
    state.bytes = contents(path);
    state.permissions = info.exists() ? info.permissions() : QFile::Permissions();
    return state;
}

// Runs five steps over each form the widgets' entry can take. An entry counts as the app's own
// when it is a plain file with exactly the generated text and the usual mode; any other form has
// to come through every step unchanged, while the steps still report success.
TEST(XdgAutostart, theWidgetsLoginEntryIsChangedOnlyWhileItIsTheAppsOwn)
{
    const QString program = QStringLiteral("/usr/bin/dorvane-widgets");
    const QByteArray ours = DesktopEntry::widgetsAutostartText(program).toUtf8();
    // Relies on the generated text holding the key with the value true. Otherwise replace changes
    // nothing, and the switched-off cases would hold the app's own bytes.
    const QByteArray switchedOff = QByteArray(ours).replace("X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false");
    struct Case {
        const char* form;
        std::function<void(const QString& entry, const QString& home)> make;
        bool theirs;
    };
    const auto write = [](const QByteArray& bytes) {
        // The bytes are captured by value because the argument is often a temporary that is gone
        // when the table's function runs.
        return [bytes](const QString& entry, const QString&) { writeAutostartFile(entry, bytes); };
    };
    const auto link = [](const QByteArray& bytes) {
        return [bytes](const QString& entry, const QString& home) {
            const QString target = home + QStringLiteral("/mine/widgets.desktop");
            writeAutostartFile(target, bytes);
            // QFile::link does not overwrite an existing name, and registerApp has already put a
            // file there.
            QFile::remove(entry);
            ASSERT_TRUE(QFile::link(target, entry));
        };
    };
    const QList<Case> table{
        {"none", [](const QString& entry, const QString&) { QFile::remove(entry); }, false},
        {"the app's own", write(ours), false},
        {"Hidden=true", write(ours + "Hidden=true\n"), true},
        {"X-GNOME-Autostart-enabled=false", write(switchedOff), true},
        {"spaced keys switched off", write(QByteArray(switchedOff).replace("enabled=false", "enabled = false")), true},
        {"a link to the user's switched-off file", link(ours + "Hidden=true\n"), true},
        {"a link to the user's copy of the app's", link(ours), true},
        {"a link to nothing", [](const QString& entry, const QString& home) {
             QFile::remove(entry);
             ASSERT_TRUE(QFile::link(home + QStringLiteral("/gone.desktop"), entry));
         }, true},
        {"edited", write(QByteArray(ours).replace("Name=Dorvane Widgets", "Name=My widgets")), true},
        {"another program", write(DesktopEntry::widgetsAutostartText(QStringLiteral("/opt/w/dorvane-widgets")).toUtf8()), true},
        {"line ends of another system", write(QByteArray(ours).replace("\n", "\r\n")), true},
        {"read-only", [&](const QString& entry, const QString&) {
             // The bytes equal the app's own, so the mode alone makes this entry the user's.
             writeAutostartFile(entry, ours);
             QFile::setPermissions(entry, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         }, true},
        {"a folder", [](const QString& entry, const QString&) {
             QFile::remove(entry);
             QDir().mkpath(entry);
         }, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.form);
        QTemporaryDir home;
        const QString folder = home.filePath("autostart");
        const QString entry = WidgetsCompanion::autostartPath(folder);
        XdgAutostart item(folder, "/usr/bin/dorvane");
        item.followWithWidgets(program, [] { return true; });
        QString error;
        ASSERT_TRUE(item.registerApp(&error)) << error.toStdString();
        // Comes after registerApp, so each form replaces a freshly written entry and the app's own
        // entry is in place. The state to be preserved is taken only after that.
        c.make(entry, home.path());
        const EntryState before = entryState(entry);
        // The mode of a new file depends on the umask, so the expected one is borrowed from the
        // app's entry instead of being fixed here.
        const EntryState written{true, QString(), ours, entryState(item.entryPath()).permissions};
        // Either program starting, the last widget removed, the app's switch off, then on again.
        struct Step {
            const char* name;
            std::function<bool()> run;
            bool wanted;
        };
        // The order matters, as each step starts from what the last one left. For "none" the entry
        // is written, removed, written, removed and written again.
        const Step steps[] = {
            {"a start", [&] { return WidgetsCompanion::keepLoginInStep(folder, program, true, &error); }, true},
            {"no widget", [&] { return WidgetsCompanion::keepLoginInStep(folder, program, false, &error); }, false},
            {"a widget again", [&] { return WidgetsCompanion::keepLoginInStep(folder, program, true, &error); }, true},
            {"the switch off", [&] { return item.unregisterApp(&error); }, false},
            {"the switch on", [&] { return item.registerApp(&error); }, true},
        };
        for (const Step& step : steps) {
            EXPECT_TRUE(step.run()) << step.name << ": " << error.toStdString();
            if (c.theirs)
                EXPECT_TRUE(entryState(entry) == before) << step.name;
            else if (step.wanted)
                EXPECT_TRUE(entryState(entry) == written) << step.name;
            else
                EXPECT_FALSE(entryState(entry).present) << step.name;
        }
    }
}

TEST(XdgAutostart, widgetsCountAsPlacedOnlyWhenTheirFileListsOne)
{
    QTemporaryDir home;
    const QString path = home.filePath("dorvane/widgets.json");
    EXPECT_FALSE(WidgetsCompanion::widgetsPlaced(path));
    const struct {
        const char* text;
        bool placed;
    } cases[] = {
        {R"({"widgets":[{"kind":"DorvaneToday","family":"small","screen":"","x":20,"y":20}]})", true},
        {R"({"widgets":[]})", false},
        {R"({"widgets":{}})", false},
        {"[1]", false},
        {"{", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The first text is the longest, so each later one must truncate the file or its tail
        // would remain. "[1]" is valid JSON without an object at its root, and {} under "widgets"
        // is an object where a list is needed.
        writeAutostartFile(path, c.text);
        EXPECT_EQ(WidgetsCompanion::widgetsPlaced(path), c.placed) << c.text;
    }
    // A folder in its place is no file.
    QFile::remove(path);
    QDir().mkpath(path);
    EXPECT_FALSE(WidgetsCompanion::widgetsPlaced(path));
}

TEST(XdgAutostart, theGalleryIsAskedOfTheWidgetProgramAndAMissingOneIsSaid)
{
    QTemporaryDir home;
    // A stand-in for the widget program beside the app that notes how it was started.
    const QString program = home.filePath(WidgetsCompanion::programName);
    // echo ends its output with a line break, hence "--gallery\n" below. The single quotes keep
    // the path one word for the shell.
    writeAutostartFile(program, QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\n").arg(program).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(WidgetsCompanion::find(home.filePath("dorvane")), program);
    QString error;
    ASSERT_TRUE(WidgetsCompanion::openGallery(program, &error)) << error.toStdString();
    // The program runs on its own, so its output is polled for up to 30 seconds. The shell creates
    // the file before echo fills it, which is why the content is compared and not mere existence.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents(program + ".args") == "--gallery\n"; }, 30000));

    // Nothing to start, or a file that does not run: each says why.
    for (const QString& missing : {QString(), home.filePath("nowhere/dorvane-widgets")}) {
        // A reason left from the previous round would otherwise satisfy the check on the text.
        error.clear();
        EXPECT_FALSE(WidgetsCompanion::openGallery(missing, &error));
        EXPECT_TRUE(error.startsWith("Couldn’t")) << error.toStdString();
    }
}

} // namespace
