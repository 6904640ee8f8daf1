#pragma once

// A desk over a model in a temporary folder, with its screens and a window manager held in memory.

#include "Desk/DeskController.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "Pads/PadPanel.h"
#include "Store/DeviceState.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class DeskFixture : public ::testing::Test {
protected:
    explicit DeskFixture(QList<Screens::Screen> shown) : screens(std::move(shown))
    {
        FloatingPanel::setWindowSystem(&windows);
        PadWindowFactory::setShared(&padFactory);
        desk.setPrimaryGeometry([] { return QRectF(0, 0, 1440, 900); });
        model.setDesk(&desk);
    }
    ~DeskFixture() override
    {
        model.setDesk(nullptr);
        PadWindowFactory::setShared(nullptr);
        FloatingPanel::setWindowSystem(nullptr);
        AccessibilityOptions::shared().setReduceMotion(false);
    }

    // A loose sticky whose content sits at a Qt rectangle on the main screen.
    Sticky* addStickyAt(const QRect& at, PaperColor color = PaperColor::lemon)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, color));
        sticky->setFloat(false);
        sticky->setSize(at.size());
        model.reload();
        model.updateDevice([&](DeviceState& device) {
            device.frames.insert(sticky->uuid(), StoredFrame::from(desk.toStored(at), QStringLiteral("MAIN")));
        });
        return sticky;
    }
    // A pad on the desk of these sheets, in this order.
    Pad* addPad(const QString& name, const QList<Sticky*>& sheets) { return harness.addPad(name, sheets); }
    // The window manager's stack, bottom first: `others`, then the desk's windows as they stand now.
    void stackWindows(const QList<FloatingPanel*>& bottomToTop, const QList<WindowSystem::StackedWindow>& others = {})
    {
        windows.stack = others;
        for (FloatingPanel* panel : bottomToTop) {
            const QRect frame = panel->geometry();
            const QRegion clickable = QRegion(panel->container()->clickableArea()).translated(frame.topLeft());
            windows.stack.append({panel->winId(), frame, clickable});
        }
    }

    QTemporaryDir folder;
    ModelHarness harness{folder.path()};
    AppModel& model = harness.model;
    FakeScreens screens;
    FakeWindowSystem windows;
    PadPanelFactory padFactory;
    DeskController desk{model, screens};
};
