// In-process real-window tests: the app's desk on the private display that
// RealDesk::runTestsUnderXvfb gives the program, with openbox managing its windows.
#pragma once

#include "Desk/DeskController.h"
#include "Model/AppModel.h"
#include "Pads/PadPanel.h"
#include "QtScreens.h"
#include "RealDesk.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/FloatingPanel.h"
#include "XcbWindowSystem.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Builds a complete desk for each test: a model kept in a temporary folder, then a DeskController
// that works on it. The model, window system and pad factory are also registered as shared
// pointers, which the fixture keeps owning and TearDown sets back to null. Tests place stickies
// through addSticky once SetUp has finished. The compositing variant wraps the same steps, adding
// an external compositor process after setup and stopping it after teardown.
class RealDeskTest : public ::testing::Test {
protected:
    // A subclass's SetUp goes on only when this one neither skipped nor failed.
    void SetUp() override
    {
        if (!RealDesk::skipReason().isEmpty())
            GTEST_SKIP() << RealDesk::skipReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(folder.isValid());
        model = std::make_unique<AppModel>(AppModel::Config{
            true, folder.path(), {}, TestTime::calendar(), folder.filePath(QStringLiteral("prefs.ini"))});
        AppModel::setShared(model.get());
        model->setScreens(&screens);
        FloatingPanel::setWindowSystem(&windowSystem);
        PadWindowFactory::setShared(&padFactory);
        ASSERT_TRUE(windowSystem.available());
        desk = std::make_unique<DeskController>(*model, screens);
        model->setDesk(desk.get());
    }
    void TearDown() override
    {
        // The desk was built on the model and the screens, so it goes first, while both and the
        // shared window system still stand.
        desk.reset();
        PadWindowFactory::setShared(nullptr);
        FloatingPanel::setWindowSystem(nullptr);
        // GoogleTest calls TearDown even after SetUp skipped or failed, so the model may never
        // have been made.
        if (model) {
            model->setScreens(nullptr);
            AppModel::setShared(nullptr);
        }
        model.reset();
    }
    // GTEST_SKIP and a failed ASSERT return only from the function they stand in, so a subclass
    // has to ask here whether the base SetUp got through.
    bool setUpDone() const { return !IsSkipped() && !HasFatalFailure(); }
    // A floating text sticky whose window will stand at `at` (Qt coordinates) once the desk syncs.
    Sticky* addSticky(const QRect& at, PaperColor color, const QString& text, StickyKind kind = StickyKind::text)
    {
        // The context takes ownership; the pointer handed back to the test does not own the
        // sticky.
        Sticky* sticky = model->context().insert(std::make_unique<Sticky>(kind, color));
        sticky->setPlainText(text);
        sticky->setFloat(true);
        sticky->setSize(at.size());
        model->reload();
        // The position goes into the device state under the sticky's uuid, converted by the desk,
        // so `desk` must already exist.
        model->updateDevice([&](DeviceState& device) {
            device.frames.insert(sticky->uuid(), StoredFrame::from(desk->toStored(at), std::nullopt));
        });
        return sticky;
    }

    QTemporaryDir folder;
    QtScreens screens;
    XcbWindowSystem windowSystem;
    PadPanelFactory padFactory;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<DeskController> desk;
};

// Each test runs without and with a compositor (xcompmgr), as the parameter says.
class CompositingRealDeskTest : public RealDeskTest, public ::testing::WithParamInterface<bool> {
public:
    static std::string paramName(const ::testing::TestParamInfo<bool>& info)
    {
        // GoogleTest puts this text into the test's name, so it must be unique per parameter and
        // free of spaces and dashes.
        return info.param ? "withCompositor" : "withoutCompositor";
    }

protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone() || !GetParam())
            return;
        compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(compositor.waitForStarted(5000));
        // A started process is not yet a compositing one: this runs the event loop until the
        // window system reports it, for at most 30 seconds, before the panels refresh.
        ASSERT_TRUE(QTest::qWaitFor([&] { return windowSystem.compositing(); }, 30000));
        FloatingPanel::refreshCompositing();
    }
    void TearDown() override
    {
        RealDeskTest::TearDown();
        // Without the parameter, or after a skipped setup, no process was started and there is
        // nothing to stop.
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
    }
    QProcess compositor;
};
