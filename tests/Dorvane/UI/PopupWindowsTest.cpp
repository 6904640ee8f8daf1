// Pop-up windows of the app's own on a real X server with openbox: opened for a sticky near the
// left or the right edge of the screen, each stays on the screen. The program runs on a private X
// server of its own (never the user's desktop).

#include "Alerts/ReminderPicker.h"
#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "Model/StickyOps.h"
#include "RealDeskTest.h"
#include "UI/InkToolbar.h"
#include "UI/KeyPanel.h"
#include "WidgetTestApp.h"

#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <optional>

#include <gtest/gtest.h>

namespace {

using RealDesk::hex;
using RealDesk::output;
using RealDesk::pointAt;

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_POPUP_WINDOWS_UNDER_XVFB";

// Where the X server has the window, in Qt's global coordinates; empty while it is not viewable.
QRect serverFrame(const QWidget& window)
{
    const WId id = window.windowHandle() ? window.windowHandle()->winId() : window.winId();
    const QString info = output("xwininfo", {"-id", hex(id)});
    static const QRegularExpression field(QStringLiteral(R"(Absolute upper-left (X|Y):\s+(-?\d+)|(Width|Height):\s+(\d+))"));
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    QHash<QString, int> values;
    for (auto it = field.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).isEmpty())
            values.insert(match.captured(1), match.captured(2).toInt());
        else
            values.insert(match.captured(3), match.captured(4).toInt());
    }
    const qreal ratio = window.devicePixelRatioF();
    return QRectF(values.value("X") / ratio, values.value("Y") / ratio, values.value("Width") / ratio,
        values.value("Height") / ratio).toRect();
}

class PopupWindowsTest : public RealDeskTest {
protected:
    void TearDown() override
    {
        StickyBodyFactory::setShared(nullptr);
        RealDeskTest::TearDown();
    }
    StickyPanel* shownSticky(const QRect& at, StickyKind kind)
    {
        sticky = addSticky(at, PaperColor::lilac, QStringLiteral("Near the edge"), kind);
        desk->syncPanels(false);
        StickyPanel* panel = desk->stickyPanels().value(sticky->uuid());
        if (!panel || !QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs))
            return nullptr;
        return panel;
    }
    // The sticky shown last goes, for the next one.
    void removeSticky()
    {
        model->stickyOps().deleteSticky(*sticky, false);
        desk->syncPanels(false);
    }
    // Each paper's left edge: 30 from the screen's left, and 10 short of its right.
    QList<QRect> nearTheEdges(const QSize& size) const
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        return {QRect(QPoint(screen.left() + 30, 200), size), QRect(QPoint(screen.right() - 10 - size.width(), 200), size)};
    }

    std::optional<StickyBodies> bodies;
    Sticky* sticky = nullptr;
};

TEST_F(PopupWindowsTest, theSketchColourGridStaysOnTheScreen)
{
    bodies.emplace(*model);
    StickyBodyFactory::setShared(&*bodies);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QRect& at : nearTheEdges(QSize(220, 190))) {
        StickyPanel* panel = shownSticky(at, StickyKind::draw);
        ASSERT_TRUE(panel);
        InkPalette* colours = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (colours = panel->findChild<InkPalette*>()); }, waitMs));
        // The toolbar shows while the pointer is over the sketch.
        pointAt(at.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return colours->isVisible(); }, waitMs)) << at.x();
        // A click the window manager takes while it is still settling the window is lost: again,
        // apart enough never to make a double click.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            pointAt(colours->mapToGlobal(colours->rect().center()), {"click", "1"});
            return QTest::qWaitFor([&] { return colours->isOpen(); }, 3000);
        }, waitMs)) << at.x();
        ASSERT_TRUE(colours->isOpen());
        QWidget* grid = colours->grid();
        QRect shown;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = serverFrame(*grid)).isValid(); }, waitMs));
        EXPECT_TRUE(screen.contains(shown)) << "sticky at " << at.x() << ": grid at " << shown.x() << "," << shown.y()
                                            << " " << shown.width() << "x" << shown.height();
        colours->setOpen(false);
        removeSticky();
    }
}

TEST_F(PopupWindowsTest, theReminderCardStaysOnTheScreenBesideAStickyAtEitherEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A sticky near the left edge as wide as the screen allows has no room on either side.
    QList<QRect> places = nearTheEdges(QSize(236, 160));
    places << QRect(screen.left() + 30, 200, screen.width() - 60, 160);
    for (const QRect& at : std::as_const(places)) {
        StickyPanel* panel = shownSticky(at, StickyKind::text);
        ASSERT_TRUE(panel);
        ReminderPicker picker(*model);
        picker.show(*sticky);
        ASSERT_TRUE(picker.panel());
        QRect shown;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = serverFrame(*picker.panel())).isValid(); }, waitMs));
        // The card, inside the panel's clear margin.
        const QRect card = shown.adjusted(ReminderPickerView::margin, ReminderPickerView::margin,
            -ReminderPickerView::margin, -ReminderPickerView::margin);
        EXPECT_TRUE(screen.contains(card)) << "sticky at " << at.x() << ": card at " << card.x() << "," << card.y()
                                           << " " << card.width() << "x" << card.height();
        picker.close();
        removeSticky();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "xdotool", "xwininfo"},
        QStringLiteral("the real-window pop-up test"));
}
