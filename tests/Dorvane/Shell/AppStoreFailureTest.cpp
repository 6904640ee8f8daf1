/*
 * Launches the delegate on a model whose store could not open, and checks from the log how far the
 * launch gets for each answer to the alert. One model serves both rounds, while the fakes and the
 * delegate are made anew for each. The wording of the alert is checked too.
 */
#include "FakeShellServices.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/AppModel.h"
#include "Shell/AppDelegate.h"
#include "Store/Persistence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program of its own: the store's failure is remembered for the whole process.
namespace {

TEST(StoreFailure, askedRightAfterTheMenuAndQuitEndsTheLaunchThere)
{
    // A file where the store's folder should be: the store cannot open and falls back to memory.
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving an empty file at that path.
    QFile(blocked).open(QIODevice::WriteOnly);
    AppModel model(AppModel::Config{false, folder.path(), blocked, TestTime::calendar(),
                                    folder.filePath(QStringLiteral("prefs.ini"))});
    // The rest means nothing unless the store really failed, so the test stops here otherwise.
    ASSERT_TRUE(storeFailed());
    AppModel::setShared(&model);

    // The answers follow the order of the buttons checked below: 0 is "Quit", 1 is "Continue
    // Without Saving".
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        ShellFakes fakes;
        fakes.app.alertAnswer = answer;
        AppDelegate delegate(LaunchOptions::parse({"dorvane", "--autostart"}), fakes.services());
        delegate.willFinishLaunching();
        delegate.launch();
        const QStringList steps = fakes.log.only({"app.menu", "app.alert", "app.terminate", "desk.sync"});
        // Quitting must end the launch before the desk is synced; continuing must reach the sync
        // without any terminate call.
        if (answer == 0)
            EXPECT_EQ(steps, QStringList({"app.menu", "app.alert", "app.terminate"}));
        else
            EXPECT_EQ(steps, QStringList({"app.menu", "app.alert", "desk.sync:0"}));
        EXPECT_EQ(fakes.app.alertTexts,
                  QStringList({"Dorvane couldn’t open its notes database",
                               AppDelegate::databaseFailureInformativeText(folder.path()), "Quit",
                               "Continue Without Saving"}));
        // The model lives on into the next round, so it drops this round's desk before the fakes
        // go.
        model.setDesk(nullptr);
    }
    AppModel::setShared(nullptr);

    // A folder under the home directory is shown with "~" in place of the home path.
    EXPECT_EQ(AppDelegate::databaseFailureInformativeText(QDir::homePath() + QStringLiteral("/.local/share/dorvane")),
              QStringLiteral("You can keep using it, but nothing you change will be saved after you quit. Your "
                             "existing data hasn’t been touched — it’s in ~/.local/share/dorvane."));
}

} // namespace
