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
#include "PrivateSessionBus.h"
#include "WidgetTestApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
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

// Upper bound for the waits on the X server and the window manager. QTest::qWaitFor returns as
// soon as its condition holds, so a passing run doesn't spend this time; only a failing check
// does.
constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_ALERT_WINDOWS_UNDER_XVFB";

// The window's bounding shape as xwininfo reports it; empty when it has none.
QRect boundingShape(WId window)
{
    // xwininfo prints the size before the offset, so the captures are width, height, x, y. The
    // offsets may be negative, the sizes not.
    static const QRegularExpression extents(QStringLiteral(R"(Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    const QRegularExpressionMatch match = extents.match(output("xwininfo", {"-shape", "-id", hex(window)}));
    if (!match.hasMatch())
        return {};
    // QRect wants the position first, which is why captures 3 and 4 come before 1 and 2:
    // "340x90+21+8" becomes QRect(21, 8, 340, 90).
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

// Where the X server shows the window, from xwininfo; empty when it is not viewable.
QRect shownFrame(const QString& window)
{
    const QString info = output("xwininfo", {"-id", window});
    // xwininfo reports a geometry for an unmapped window too. Without this check a hidden window
    // would count as one that covers its old place.
    if (!info.contains(QStringLiteral("IsViewable")))
        return {};
    // Reads one labelled number from the report. A label that is not there gives 0, as an empty
    // capture converts to 0.
    const auto field = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(info).captured(1).toInt();
    };
    // The absolute fields are measured from the root window, so frames of windows from different
    // programs can be compared with each other.
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The notification server's shown windows, as the server's own WM_CLASS names them.
QList<QRect> dunstBanners()
{
    QList<QRect> frames;
    // xdotool prints one window id per line, for windows that are not mapped as well. shownFrame
    // returns an empty rectangle for those, and the loop drops them.
    for (const QString& id : output("xdotool", {"search", "--class", "dunst"}).split(u'\n', Qt::SkipEmptyParts)) {
        const QRect frame = shownFrame(id.trimmed());
        if (!frame.isEmpty())
            frames << frame;
    }
    return frames;
}

// Each test runs without and with a compositor.
class AlertWindowsTest : public CompositingRealDeskTest {
protected:
    void TearDown() override
    {
        // The panel was built on the base fixture's model, screens and window system, so it has to
        // be gone before the base class tears those down.
        alerts.reset();
        CompositingRealDeskTest::TearDown();
    }

    // Adds the sticky to the store first and then syncs the desk, so that a window is made for it.
    // The window may not be on the screen yet on return; shownWindow waits for that.
    Sticky* addShownSticky(const QRect& at, const QString& text)
    {
        Sticky* sticky = addSticky(at, PaperColor::lemon, text);
        desk->syncPanels(false);
        return sticky;
    }
    // The sticky's window once the window manager shows it.
    WId shownWindow(const Sticky& sticky)
    {
        // Returns 0 both when the desk has no window for the sticky and when the wait runs out. 0
        // is no valid X window id, so callers assert on the result before they use it.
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
        // Connected before the click, so a restack that follows at once is still counted. Waiting
        // for it matters: a stacking check made earlier could pass on the order from before the
        // click.
        const QMetaObject::Connection counting = QObject::connect(&windowSystem, &WindowSystem::stackingChanged,
                                                                  [&restacks] { ++restacks; });
        RealDesk::pointAt(at, {"click", "1"});
        const bool restacked = QTest::qWaitFor([&] { return restacks > 0; }, waitMs);
        // The connected lambda writes to a local variable, so it must be cut off before the
        // function returns, after a timeout as well.
        QObject::disconnect(counting);
        // The shift binds tighter than the conditional, so the text is added to the failure alone.
        return restacked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no restack after the click";
    }

    // Null until a test that needs cards builds it; the question tests leave it so.
    std::unique_ptr<NotificationPanel> alerts;
};

// Posts a real card, checks how the window is drawn or cut for the compositing mode at hand, then
// puts a newer sticky over it and asks the X server for the stacking order.
TEST_P(AlertWindowsTest, thePanelStaysAboveStickiesAndALoneCardIsCutToItsOutline)
{
    // The two empty members are those for the timer schedule and the beep. The last one asks the
    // window system each time it is called, so the answer follows the compositor that runs for
    // this parameter.
    alerts = std::make_unique<NotificationPanel>(*model,
        NotificationPanel::Services{&screens, &windowSystem, {}, {}, [this] { return windowSystem.compositing(); }});
    model->setNotificationPanel(alerts.get());
    Sticky* due = addShownSticky(QRect(100, 500, 236, 160), QStringLiteral("Call the bank"));
    due->setDue(QDateTime::currentDateTimeUtc());
    // A card at this level waits to be acted on. One at banner level would expire after seven
    // seconds, well inside the waits below.
    due->setLevelRaw(rawValue(AlertLevel::stays));
    alerts->post(*due, NotificationPanelService::CardKind::due);
    AlertPanel* panel = alerts->existingPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs));

    // The parameter is true for the run with a compositor.
    if (GetParam()) {
        // Translucent over a compositor: the cards ask to have what lies behind them blurred.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // xprop writes "NAME(TYPE) = value" for a property that is set and "not found" for one
            // that isn't, so the equals sign tells the two apart.
            return output("xprop", {"-id", hex(panel->winId()), "_KDE_NET_WM_BLUR_BEHIND_REGION"}).contains(" = ");
        }, waitMs));
    } else {
        // Cut to the one card (a window cut to nothing shows nothing and lets every click through).
        const QRect card = alerts->stack()->cardRegion().boundingRect();
        // Without these two lower bounds the comparison below could pass for nothing:
        // boundingShape gives an empty rectangle for a window without a shape, and an empty card
        // region has an empty rectangle too.
        EXPECT_GT(card.width(), 300);
        EXPECT_GT(card.height(), 40);
        // Polled, as the cut travels to the X server as a request of its own and may arrive after
        // the window is shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return boundingShape(panel->winId()) == card; }, waitMs))
            << output("xwininfo", {"-shape", "-id", hex(panel->winId())}).toStdString();
    }

    // A sticky captured later over the panel's corner stays under it, also once brought to the front.
    Sticky* captured = addShownSticky(QRect(panel->geometry().topLeft() + QPoint(30, 10), QSize(236, 160)), QStringLiteral("Captured"));
    // The order is looked at only once the window manager shows the sticky. Being mapped after the
    // panel, it would land on top of it if nothing held the panel above.
    const WId sticky = shownWindow(*captured);
    ASSERT_TRUE(sticky);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));
    desk->bringToFront(captured->uuid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));
}

TEST_P(AlertWindowsTest, aQuestionOpensAboveAStickyOverItsPlaceWithTheKeyboard)
{
    // A static local, so the event filter is set up once for both parameter runs of this test,
    // which share one application object.
    static const bool watching = [] {
        AboveDesk::keepModalWindows(*qApp);
        return true;
    }();
    ASSERT_TRUE(watching);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The offset is half the size, (250, 200) for 500 by 400, so the sticky is centred where a
    // question without a parent is expected to open.
    Sticky* cover = addShownSticky(QRect(screen.center() - QPoint(250, 200), QSize(500, 400)), QStringLiteral("Over the middle"));
    const WId sticky = shownWindow(*cover);
    ASSERT_TRUE(sticky);

    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Show meetings in your day plans?"), QStringLiteral("Allow?"));
    box->addButton(QStringLiteral("Don’t Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole));
    // The box belongs to itself: closing it deletes it, so the pointer must not be used after
    // close().
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, where exec() would hold the test in a nested loop until someone
    // answers.
    box->open();
    // The id is kept in a variable for the lambdas below, which then compare plain numbers.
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
    // The card region is in the window's own coordinates. Moving it by the window's position gives
    // screen coordinates, which the sticky's frame and the click need.
    const QRect card = alerts->stack()->cardRegion().boundingRect().translated(panel->geometry().topLeft());
    // Half over the card, half beside it, where the pointer reaches the sticky.
    Sticky* overlapping = addShownSticky(QRect(card.left() - 150, card.top() + 10, 236, 160), QStringLiteral("Half over"));
    const WId sticky = shownWindow(*overlapping);
    ASSERT_TRUE(sticky);
    // Fixes the order before the click, so that a failure further down is due to the click and not
    // to the way the sticky was opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs));

    // The sticky reaches from 150 left of the card's edge to 86 right of it (236 wide). The click
    // lands 50 inside its left edge, 100 clear of the card, and 80 down its height of 160.
    ASSERT_TRUE(clickSticky(QPoint(card.left() - 100, card.top() + 90)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(panel->winId(), sticky); }, waitMs))
        << "the clicked sticky stays over the alert panel";
}

// Clicks a sticky beside two kinds of dialog. The question must keep both its place and the
// keyboard; for the sheet only the place is checked.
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
    // Both conditions in one wait: the click proves something only if the question was on top and
    // had the keyboard at the same moment.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question, sticky) && RealDesk::activeWindow() == question; }, waitMs));
    // If the box grew over this point, through a longer text or a larger font, the click would hit
    // the question and the test would no longer check the sticky.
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
    // Closing deletes the sheet. Should an assertion end the test earlier, the owner's destructor
    // deletes it as its child.
    auto* sheet = new QDialog(&owner, Qt::Sheet);
    // Set before open(). The sheet blocks its owner alone, so the sticky is free to take the
    // click, and the test makes no claim about the keyboard afterwards.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(QStringLiteral("Version History"));
    sheet->resize(400, 300);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    const WId history = sheet->winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackedAbove(history, sticky); }, waitMs));
    ASSERT_FALSE(sheet->geometry().contains(onSticky));
    ASSERT_TRUE(clickSticky(onSticky));
    // The message carries what is needed to explain a failure: the sheet's state and the window it
    // is transient for, the stacking list of the root window, which runs from bottom to top, and
    // the three window ids to find in it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(history, sticky); }, waitMs)) << "the sticky covers the sheet"
        << output("xprop", {"-id", hex(history), "_NET_WM_STATE", "WM_TRANSIENT_FOR"}).toStdString()
        << output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).toStdString() << hex(history).toStdString() << " "
        << hex(sticky).toStdString() << " " << hex(owner.winId()).toStdString();
    sheet->close();
}

// dunst, the notification server, shows its banners in the top-right corner where the cards stand:
// the newest card (and its buttons) stays out from under a banner, whether the banner came first or
// after.
TEST_P(AlertWindowsTest, theCardsStayClearOfTheNotificationServersBanners)
{
    // Checked here and not in main's list, so a machine without dunst skips this test alone.
    if (const QString missing = RealDesk::missingTools({"dunst"}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // A bus of its own, so the calls reach the dunst started here and no server that already runs
    // in the session.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    QProcess dunst;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    dunst.setProcessEnvironment(environment);
    dunst.setProcessChannelMode(QProcess::MergedChannels);
    PrivateSessionBus::dieWithTest(dunst);
    // An empty configuration keeps a dunstrc on the machine from moving the banners or changing
    // their size.
    dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"), QStringLiteral("/dev/null")});
    ASSERT_TRUE(dunst.waitForStarted(10000));
    const QDBusConnection connection = bus.connect(QStringLiteral("notify"));
    // A started process has not yet claimed its name on the bus, and a call made before that would
    // not reach it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value();
    }, waitMs)) << dunst.readAll().toStdString();
    const auto notify = [&](const QString& summary) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // The arguments follow the Notify signature. The id 0 asks for a new banner instead of
        // replacing one, and has to be unsigned to match the signature. 60000 ms keeps a banner up
        // longer than a single wait of 30000.
        call << QStringLiteral("Dorvane") << 0u << QString() << summary << QStringLiteral("Now") << QStringList()
             << QVariantMap() << 60000;
        return connection.call(call).type() == QDBusMessage::ReplyMessage;
    };

    alerts = std::make_unique<NotificationPanel>(*model,
        NotificationPanel::Services{&screens, &windowSystem, {}, {}, [this] { return windowSystem.compositing(); }});
    model->setNotificationPanel(alerts.get());
    const auto post = [&](const QString& title) {
        Sticky* due = addShownSticky(QRect(100, 500, 236, 160), title);
        due->setDue(QDateTime::currentDateTimeUtc());
        due->setLevelRaw(rawValue(AlertLevel::stays));
        alerts->post(*due, NotificationPanelService::CardKind::due);
    };
    // Read from the X server and not from Qt, so the frame is where the window really stands and
    // in the same coordinates as the banners.
    const auto panelFrame = [&] { return alerts->existingPanel() ? shownFrame(hex(alerts->existingPanel()->winId())) : QRect(); };
    const auto clear = [&] {
        const QRect panel = panelFrame();
        const QList<QRect> banners = dunstBanners();
        // Both sides must be there first: none_of is true for an empty list, so a missing banner
        // would otherwise pass as a clear one.
        return !panel.isEmpty() && !banners.isEmpty()
            && std::none_of(banners.cbegin(), banners.cend(), [&](const QRect& banner) { return banner.intersects(panel); });
    };
    const auto described = [&] {
        QString text = QStringLiteral("panel %1,%2 %3x%4; banners").arg(panelFrame().x()).arg(panelFrame().y())
                           .arg(panelFrame().width()).arg(panelFrame().height());
        for (const QRect& banner : dunstBanners())
            text += QStringLiteral(" %1,%2 %3x%4").arg(banner.x()).arg(banner.y()).arg(banner.width()).arg(banner.height());
        return text.toStdString();
    };

    // The card first, then the banner for the same alert.
    post(QStringLiteral("Call the bank"));
    // The panel has to be on the screen before the banner is asked for, or this would be the other
    // order, which the second half covers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panelFrame().isEmpty(); }, waitMs));
    ASSERT_TRUE(notify(QStringLiteral("Call the bank")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dunstBanners().isEmpty(); }, waitMs)) << dunst.readAll().toStdString();
    // Nothing calls the panel between the banner and this check. It has to notice the banner and
    // move by itself while qWaitFor runs the event loop.
    EXPECT_TRUE(QTest::qWaitFor(clear, waitMs)) << "a banner over the cards: " << described();

    // A second banner and a newer card while the first banner stands.
    ASSERT_TRUE(notify(QStringLiteral("Water the plants")));
    post(QStringLiteral("Water the plants"));
    // One window is enough here, as dunst may draw several notifications in one. The frames are
    // read again on each poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dunstBanners().size() >= 1 && clear(); }, waitMs))
        << "a banner over the newest card: " << described();
    // Making way for the banners must not cost a card.
    EXPECT_EQ(alerts->state().cards().size(), 2);

    // Ends the server and waits for it, so the process is gone before its QProcess and the private
    // bus are destroyed.
    dunst.terminate();
    dunst.waitForFinished(10000);
}

// Bool() gives false and then true, so each test runs once without and once with the compositor.
INSTANTIATE_TEST_SUITE_P(Compositing, AlertWindowsTest, ::testing::Bool(), CompositingRealDeskTest::paramName);

} // namespace

int main(int argc, char** argv)
{
    // These tools are needed by the suite as a whole, xcompmgr being the compositor. The tests run
    // inside a second start of this program, which the marker tells from the first.
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool", "xprop", "xwininfo", "xcompmgr"},
        QStringLiteral("the real-window alert test"));
}
