// The alert panel and the app's questions on a real X server with openbox, with and without a
// compositor: both stay above floating stickies, and a lone card's window is cut to the card.
// The program runs on a private X server of its own (never the user's desktop).

#include "Alerts/NotificationCard.h"
#include "Alerts/NotificationPanel.h"
#include "Desk/StickyPanel.h"
#include "RealDeskTest.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/AboveDesk.h"
#include "WidgetTestApp.h"

#include <QDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RealDesk::hex;
using RealDesk::output;
using RealDesk::stackedAbove;

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_ALERT_WINDOWS_UNDER_XVFB";

// The window's bounding shape as xwininfo reports it; empty when it has none.
QRect boundingShape(WId window)
{
    static const QRegularExpression extents(QStringLiteral(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch match = extents.match(output("xwininfo", {"-shape", "-id", hex(window)}));
    if (!match.hasMatch())
        return {};
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

// Each test runs without and with a compositor.
class AlertWindowsTest : public CompositingRealDeskTest {
protected:
    void TearDown() override
    {
        alerts.reset();
        CompositingRealDeskTest::TearDown();
    }

    Sticky* addShownSticky(const QRect& at, const QString& text)
    {
        Sticky* sticky = addSticky(at, PaperColor::lemon, text);
        desk->syncPanels(false);
        return sticky;
    }
    // The sticky's window once the window manager shows it.
    WId shownWindow(const Sticky& sticky)
    {
        StickyPanel* panel = desk->stickyPanels().value(sticky.uuid());
        if (!panel || !QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs))
            return 0;
        return panel->winId();
    }

    // The real pointer clicks the sticky's paper at `at` (global); holds once the window manager
    // has restacked its windows for the click.
    ::testing::AssertionResult clickSticky(const QPoint& at)
    {
        int restacks = 0;
        const QMetaObject::Connection counting = QObject::connect(&windowSystem, &WindowSystem::stackingChanged,
                                                                  [&restacks] { ++restacks; });
        RealDesk::pointAt(at, {"click", "1"});
        const bool restacked = QTest::qWaitFor([&] { return restacks > 0; }, waitMs);
        QObject::disconnect(counting);
        return restacked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no restack after the click";
    }

    std::unique_ptr<NotificationPanel> alerts;
};

TEST_P(AlertWindowsTest, thePanelStaysAboveStickiesAndALoneCardIsCutToItsOutline)
{
    alerts = std::make_unique<NotificationPanel>(*model,
        NotificationPanel::Services{&screens, &windowSystem, {}, {}, [this] { return windowSystem.compositing(); }});
    model->setNotificationPanel(alerts.get());
    Sticky* due = addShownSticky(QRect(100, 500, 236, 160), QStringLiteral("Call the bank"));
    due->setDue(QDateTime::currentDateTimeUtc());
    due->setLevelRaw(rawValue(AlertLevel::stays));
    alerts->post(*due, NotificationPanelService::CardKind::due);
    AlertPanel* panel = alerts->existingPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs));

    if (GetParam()) {
        // Translucent over a compositor: the cards ask to have what lies behind them blurred.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return output("xprop", {"-id", hex(panel->winId()), "_KDE_NET_WM_BLUR_BEHIND_REGION"}).contains(" = ");
        }, waitMs));
    } else {
        // Cut to the one card (a window cut to nothing shows nothing and lets every click through).
        const QRect card = alerts->stack()->cardRegion().boundingRect();
        EXPECT_GT(card.width(), 300);
        EXPECT_GT(card.height(), 40);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boundingShape(panel->winId()) == card; }, waitMs))
            << output("xwininfo", {"-shape", "-id", hex(panel->winId())}).toStdString();
    }

    // A sticky captured later over the panel's corner stays under it, also once brought to the front.
    Sticky* captured = addShownSticky(QRect(panel->geometry().topLeft() + QPoint(30, 10), QSize(236, 160)), QStringLiteral("Captured"));
    const WId sticky = shownWindow(*captured);
    ASSERT_TRUE(sticky);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));
    desk->bringToFront(captured->uuid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));
}

TEST_P(AlertWindowsTest, aQuestionOpensAboveAStickyOverItsPlaceWithTheKeyboard)
{
    static const bool watching = [] {
        AboveDesk::keepModalWindows(*qApp);
        return true;
    }();
    ASSERT_TRUE(watching);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Sticky* cover = addShownSticky(QRect(screen.center() - QPoint(250, 200), QSize(500, 400)), QStringLiteral("Over the middle"));
    const WId sticky = shownWindow(*cover);
    ASSERT_TRUE(sticky);

    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Show meetings in your day plans?"), QStringLiteral("Allow?"));
    box->addButton(QStringLiteral("Don’t Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    const WId question = box->winId();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question, sticky); }, waitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == question; }, waitMs));
    // Bringing the sticky forward does not bury the question.
    desk->bringToFront(cover->uuid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question, sticky); }, waitMs));
    box->close();
}

TEST_P(AlertWindowsTest, aClickOnAStickyOverThePanelLeavesThePanelOnTop)
{
    alerts = std::make_unique<NotificationPanel>(*model,
        NotificationPanel::Services{&screens, &windowSystem, {}, {}, [this] { return windowSystem.compositing(); }});
    model->setNotificationPanel(alerts.get());
    Sticky* due = addShownSticky(QRect(100, 500, 236, 160), QStringLiteral("Call the bank"));
    due->setDue(QDateTime::currentDateTimeUtc());
    due->setLevelRaw(rawValue(AlertLevel::stays));
    alerts->post(*due, NotificationPanelService::CardKind::due);
    AlertPanel* panel = alerts->existingPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs));
    const QRect card = alerts->stack()->cardRegion().boundingRect().translated(panel->geometry().topLeft());
    // Half over the card, half beside it, where the pointer reaches the sticky.
    Sticky* overlapping = addShownSticky(QRect(card.left() - 150, card.top() + 10, 236, 160), QStringLiteral("Half over"));
    const WId sticky = shownWindow(*overlapping);
    ASSERT_TRUE(sticky);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));

    ASSERT_TRUE(clickSticky(QPoint(card.left() - 100, card.top() + 90)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs))
        << "the clicked sticky stays over the alert panel";
}

TEST_P(AlertWindowsTest, aClickOnAStickyLeavesAQuestionAndAnOpenSheetOnTopWithTheKeyboard)
{
    static const bool watching = [] {
        AboveDesk::keepModalWindows(*qApp);
        return true;
    }();
    ASSERT_TRUE(watching);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Sticky* cover = addShownSticky(QRect(screen.center() - QPoint(250, 200), QSize(500, 400)), QStringLiteral("Over the middle"));
    const WId sticky = shownWindow(*cover);
    ASSERT_TRUE(sticky);
    // Beside the question, on the sticky's paper.
    const QPoint onSticky = screen.center() - QPoint(220, 150);

    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Show meetings in your day plans?"), QStringLiteral("Allow?"));
    box->addButton(QStringLiteral("Don’t Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    const WId question = box->winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question, sticky) && RealDesk::activeWindow() == question; }, waitMs));
    ASSERT_FALSE(box->geometry().contains(onSticky));
    ASSERT_TRUE(clickSticky(onSticky));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question, sticky); }, waitMs)) << "the sticky covers the question";
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == question; }, waitMs))
        << "the question lost the keyboard to the sticky it blocks";
    box->close();

    // A sheet of an ordinary window (as Version History opens), modal to that window only.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Notes"));
    owner.setGeometry(QRect(screen.topLeft() + QPoint(560, 380), QSize(700, 400)));
    owner.show();
    auto* sheet = new QDialog(&owner, Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(QStringLiteral("Version History"));
    sheet->resize(400, 300);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    const WId history = sheet->winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(history, sticky); }, waitMs));
    ASSERT_FALSE(sheet->geometry().contains(onSticky));
    ASSERT_TRUE(clickSticky(onSticky));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(history, sticky); }, waitMs)) << "the sticky covers the sheet"
        << output("xprop", {"-id", hex(history), "_NET_WM_STATE", "WM_TRANSIENT_FOR"}).toStdString()
        << output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).toStdString() << hex(history).toStdString() << " "
        << hex(sticky).toStdString() << " " << hex(owner.winId()).toStdString();
    sheet->close();
}

INSTANTIATE_TEST_SUITE_P(Compositing, AlertWindowsTest, ::testing::Bool(), CompositingRealDeskTest::paramName);

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool", "xprop", "xwininfo", "xcompmgr"},
        QStringLiteral("the real-window alert test"));
}
