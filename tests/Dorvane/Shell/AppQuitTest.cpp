/*
 * These tests start the app delegate on fake services, end it by the menu item, by a signal or by
 * a direct call, and check what the shared call log holds afterwards. The fakes, the recording
 * editor and the model's saved signal write to that one log, so the order of entries is the order
 * of the quit steps. A second model opened on the same folder then shows whether the data reached
 * the disk.
 */
#include "FakeShellServices.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "Shell/AppDelegate.h"
#include "Shell/MainMenu.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Stands in for an open editor that has no note. It keeps a reference to the log, so the log's
// owner has to outlive it.
class RecordingEditor : public EditorDocument {
public:
    explicit RecordingEditor(CallLog& log) : log(log) {}
    CallLog& log;
    Note* note() const override { return nullptr; }
    void flush() override { log.add(QStringLiteral("editor.flush")); }
    void reload() override { log.add(QStringLiteral("editor.reload")); }
};

// Both models of a run get the same folder, so the second reads what the first wrote.
AppModel::Config onDisk(const QString& folder)
{
    return AppModel::Config{false, folder, folder, TestTime::calendar(), folder + QStringLiteral("/prefs.ini")};
}

// Runs the app's event loop until `quit` ends it; returns the calls of the quit sequence and
// whether a sticky made just before is in the store afterwards.
struct QuitRun {
    QStringList order;
    bool stickyOnDisk = false;
};

QuitRun runUntilQuit(const std::function<void(AppDelegate&)>& quit)
{
    QTemporaryDir folder;
    QuitRun run;
    {
        AppModel model(onDisk(folder.path()));
        // Only the quit sequence may save, however long a loaded machine takes to reach it.
        model.setSaveDelay(60'000);
        // Declared first and so destroyed last: the model outlives the fakes, the editor and the
        // delegate.
        AppModel::setShared(&model);
        ShellFakes fakes;
        fakes.app.quitForReal = true;
        RecordingEditor editor(fakes.log);
        model.setActiveEditor(&editor);
        QObject::connect(&model, &AppModel::saved, [&fakes] { fakes.log.add(QStringLiteral("model.saved")); });

        AppDelegate delegate(LaunchOptions::parse({"dorvane", "--autostart"}), fakes.services());
        delegate.installTerminationHandlers();
        delegate.willFinishLaunching();
        delegate.launch();
        StickyOps::NewSticky request;
        request.text = QStringLiteral("Keep me");
        model.stickyOps().addSticky(request);
        EXPECT_TRUE(model.savePending()); // nothing would reach the disk without the quit sequence

        // Drops what the launch logged, so the recorded order begins with the quit.
        fakes.log.entries.clear();
        // The zero timer fires once exec() is running; a quit asked for before that would not end
        // the loop.
        QTimer::singleShot(0, &delegate, [&delegate, &quit] { quit(delegate); });
        QCoreApplication::exec();
        // "editor." lets a reload through as well, so an unexpected one would break the
        // comparison.
        run.order = fakes.log.only({"app.terminate", "editor.", "desk.saveFrames", "model.saved", "bridge."});
        // The editor is destroyed before the model, which must let go of it first.
        model.setActiveEditor(nullptr);
        AppModel::setShared(nullptr);
    }
    AppModel reopened(onDisk(folder.path()));
    for (const Sticky* sticky : reopened.stickies())
        run.stickyOnDisk = run.stickyOnDisk || sticky->plainText() == QStringLiteral("Keep me");
    return run;
}

// Compared as a whole list: a missing, extra or swapped step fails. The editor is flushed before
// the model saves, and the bridge comes after the save.
const QStringList kQuitOrder = {"app.terminate", "editor.flush", "desk.saveFrames", "model.saved", "bridge.cancel",
                                "bridge.publish"};

TEST(AppQuit, theQuitMenuItemRunsTheQuitSequenceAndSaves)
{
    const QuitRun run = runUntilQuit([](AppDelegate& delegate) {
        QAction* quit = delegate.mainMenu()->item(QStringLiteral("Quit Dorvane"));
        ASSERT_TRUE(quit);
        quit->trigger();
    });
    EXPECT_EQ(run.order, kQuitOrder);
    EXPECT_TRUE(run.stickyOnDisk);
}

TEST(AppQuit, terminationSignalsRunTheSameSequence)
{
    // Without the installed handlers, the default action of each of these signals would kill the
    // test process.
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        const QuitRun run = runUntilQuit([number](AppDelegate&) { ::raise(number); });
        EXPECT_EQ(run.order, kQuitOrder);
        EXPECT_TRUE(run.stickyOnDisk);
    }
}

TEST(AppQuit, aWidgetBridgeThatIsNotObservingPublishesNothing)
{
    QTemporaryDir folder;
    AppModel model(onDisk(folder.path()));
    AppModel::setShared(&model);
    ShellFakes fakes;
    fakes.bridge.isObserving = false;
    {
        AppDelegate delegate(LaunchOptions{}, fakes.services());
        delegate.willTerminate();
    }
    EXPECT_TRUE(fakes.log.only({"bridge."}).isEmpty());
    AppModel::setShared(nullptr);
}

} // namespace
