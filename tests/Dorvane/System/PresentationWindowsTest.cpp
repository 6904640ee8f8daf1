// The presentation watcher on a real X server with openbox: windows of other programs, each with a
// window class of its own, come to the front. The program runs on a private X server (a
// server of its own, never the user's desktop); it is also the other programs, started with
// "--window CLASS TITLE". Skips when the tools are missing.

#include "RealDeskTest.h"

#include "DesktopAppCatalogue.h"
#include "Desk/StickyPanel.h"
#include "Model/PresentationApps.h"
#include "Store/ModelContext.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "System/PresentationWatcher.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int waitMs = 60000;
const char* const rerunMarker = "DORVANE_PRESENTATION_WINDOWS_UNDER_XVFB";
const char* const windowArgument = "--window";
QString g_program;

// Another program's window: its class names it as X11 applications are named.
int otherProgram(const QByteArray& windowClass, const QByteArray& title)
{
    qputenv("RESOURCE_NAME", windowClass.toLower());
    int argc = 1;
    char name[] = "other";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(windowClass));
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(title));
    window.setGeometry(500, 300, 320, 200);
    window.show();
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}

class PresentationWindowsTest : public RealDeskTest {
protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone())
            return;
        // The call app's desktop entry, in a data folder of the test's own.
        ASSERT_TRUE(data.isValid());
        QDir(data.path()).mkpath(QStringLiteral("applications"));
        QFile entry(data.filePath(QStringLiteral("applications/org.example.Meet.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Meet\nExec=false\nStartupWMClass=MeetCall\n");
        entry.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    }
    void TearDown() override
    {
        for (QProcess* program : {&call, &editor}) {
            program->kill();
            program->waitForFinished(5000);
        }
        RealDeskTest::TearDown();
    }

    // Starts another program and brings its window to the front.
    ::testing::AssertionResult bringToFront(QProcess& program, const QString& windowClass, const QString& title)
    {
        if (program.state() == QProcess::NotRunning) {
            program.start(g_program, {QString::fromLatin1(windowArgument), windowClass, title});
            if (!program.waitForStarted(10000))
                return ::testing::AssertionFailure() << "could not start " << title.toStdString();
        }
        qulonglong window = 0;
        if (!QTest::qWaitFor([&] { return (window = RealDesk::windowNamed(title)) != 0; }, waitMs))
            return ::testing::AssertionFailure() << title.toStdString() << " never showed";
        if (!RealDesk::activate(QString::number(window), waitMs))
            return ::testing::AssertionFailure() << title.toStdString() << " never came to the front";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir data;
    QProcess call, editor;
};

TEST_F(PresentationWindowsTest, aCallAppInFrontHidesTheStickiesAndAnotherAppShowsThemAgain)
{
    Sticky* sticky = model->context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
    sticky->setPlainText(QStringLiteral("On the desk"));
    sticky->setSize(QSize(236, 160));
    model->reload();
    model->updateDevice([&](DeviceState& device) {
        device.frames.insert(sticky->uuid(), StoredFrame::from(desk->toStored(QRect(100, 150, 236, 160)), std::nullopt));
    });
    desk->syncPanels(false);
    // The sticky's window as the server shows it; the desk may make it anew when it shows again.
    const auto stickyShown = [&] {
        StickyPanel* panel = desk->stickyPanels().value(sticky->uuid());
        return panel && RealDesk::viewable(QString::number(panel->winId()));
    };
    ASSERT_TRUE(QTest::qWaitFor(stickyShown, waitMs));

    model->prefs().setValue(PresentationApps::enabledKey, true);
    PresentationApps::store(model->prefs(), {QStringLiteral("org.example.Meet")});
    DesktopAppCatalogue catalogue(&windowSystem);
    PresentationWatcher watcher(windowSystem, catalogue);
    watcher.start(*model);

    ASSERT_TRUE(bringToFront(call, QStringLiteral("MeetCall"), QStringLiteral("Meeting")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->device().presentation && !stickyShown(); }, waitMs));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Call app in front — stickies hidden"));
    // The running call app is known by its entry.
    EXPECT_TRUE(catalogue.running().contains(AppCatalogue::App{"org.example.Meet", "Meet", ""}));

    ASSERT_TRUE(bringToFront(editor, QStringLiteral("Notepad"), QStringLiteral("Notes")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->device().presentation && stickyShown(); }, waitMs))
        << "presenting " << model->device().presentation << ", active " << RealDesk::activeWindow() << " "
        << windowSystem.activeApplicationWindow().value_or(WindowSystem::WindowInfo{}).application.toStdString();
    EXPECT_FALSE(watcher.autoOn());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], windowArgument) == 0)
        return otherProgram(argv[2], argv[3]);
    g_program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool", "xwininfo"},
                                       QStringLiteral("the real-window presentation test"));
}
