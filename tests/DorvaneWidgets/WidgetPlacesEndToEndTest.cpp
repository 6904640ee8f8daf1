// The real app's first start and the real widget program on a private X server (openbox) and a
// private session bus: the gallery, asked for from the app's command palette, which starts the
// widget program for the first time, comes up whole and above every window of the app, floating
// stickies included, and a click on it raises it again over a sticky clicked meanwhile; a widget
// added from it lands clear of the app's desk windows and its Today, Resurfaced and shortcuts cards,
// as the X server has them. A picture is left in grabs/.
#include "QtTestApp.h"
#include "RealDesk.h"

#include "TodayView.h"
#include "WidgetGallery.h"
#include "WidgetPlacements.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

// Named: the test files of a folder are built together.
namespace widgetPlaces {

const char* const kInside = "DORVANE_WIDGET_PLACES_INSIDE";
const char* const kGrabTo = "DORVANE_WIDGET_PLACES_GRAB";

QString text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The app's windows on the desk, by id: stickies, pads and the cards a first start shows.
QHash<QString, QString> appWindows()
{
    return RealDesk::windows({QStringLiteral("Sticky: "), QStringLiteral("Pad: "), QStringLiteral("Shortcuts card"),
                              QStringLiteral("Today widget"), QStringLiteral("Resurfaced widget")});
}

// Where the small Today tile of the gallery is, inside its window: the widget program lays the
// gallery out as this copy of it does.
QPoint smallTodayTile()
{
    WidgetGallery gallery{WidgetSnapshot{}};
    gallery.grab();
    for (const TodayView* view : gallery.findChildren<TodayView*>()) {
        if (view->size() == WidgetFamilies::size(WidgetFamily::small))
            return view->mapTo(&gallery, view->rect().center());
    }
    return {};
}

void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();

    // The first start's desk, every window up and still.
    QHash<QString, QRect> desk;
    const auto read = [&] {
        QHash<QString, QRect> now;
        const QHash<QString, QString> windows = appWindows();
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            if (RealDesk::viewable(it.key()))
                now.insert(it.key(), RealDesk::shownRect(it.key()));
        }
        const bool still = now == desk;
        desk = now;
        return still && desk.size() >= 11;
    };
    ASSERT_TRUE(QTest::qWaitFor(read, 60000)) << desk.size() << "\n" << app.text();

    // "Add Desktop Widget…" from the command palette of the notes window: the app starts the
    // widget program for the first time, and it opens the gallery.
    QString notes;
    int largest = 0;
    const QHash<QString, QString> named = RealDesk::windows({QStringLiteral("Dorvane")});
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QRect rect = RealDesk::shownRect(it.key());
        if (RealDesk::viewable(it.key()) && rect.width() * rect.height() > largest) {
            largest = rect.width() * rect.height();
            notes = it.key();
        }
    }
    ASSERT_FALSE(notes.isEmpty()) << app.text();
    const auto paletteShown = [] {
        const QHash<QString, QString> palette = RealDesk::windows({QStringLiteral("Command palette")});
        return !palette.isEmpty() && RealDesk::viewable(palette.cbegin().key());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!RealDesk::activate(notes))
            return false;
        RealDesk::key(QStringLiteral("ctrl+k"));
        return QTest::qWaitFor(paletteShown, 5000);
    }, 30000)) << app.text();
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("Add Desktop Widget")});
    RealDesk::key(QStringLiteral("Return"));
    qulonglong gallery = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        gallery = RealDesk::windowNamed(QStringLiteral("^Widget Gallery"));
        return gallery != 0 && RealDesk::viewable(RealDesk::hex(gallery))
            && RealDesk::stackingOrder().contains(WId(gallery));
    }, 30000)) << app.text();
    const QString galleryId = RealDesk::hex(gallery);

    const QRect screen = RealDesk::rootRect();
    // Above every window of the app; the window manager may take a moment to stack it.
    const auto aboveTheApp = [&](QStringList* under) {
        under->clear();
        const QList<WId> order = RealDesk::stackingOrder();
        for (auto it = desk.cbegin(); it != desk.cend(); ++it) {
            const qsizetype at = order.indexOf(WId(RealDesk::windowNumber(it.key())));
            if (at >= 0 && at > order.indexOf(WId(gallery)))
                *under << appWindows().value(it.key());
        }
        return under->isEmpty();
    };
    // Once the app has settled after its palette closed: the stacking holds still for two seconds.
    QList<WId> order;
    QElapsedTimer still;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QList<WId> now = RealDesk::stackingOrder();
        if (now != order || !still.isValid()) {
            order = now;
            still.start();
        }
        return still.elapsed() > 2000;
    }, 30000));
    QStringList over;
    EXPECT_TRUE(aboveTheApp(&over)) << "the gallery lies under " << over.join(QStringLiteral(", ")).toStdString();
    const QRect galleryFrame = RealDesk::shownRect(galleryId);
    EXPECT_TRUE(screen.contains(galleryFrame)) << text(galleryFrame).toStdString();
    RealDesk::grabScreen(kGrabTo, QStringLiteral("WidgetPlacesGrab.*"), QStringLiteral("grabs/widget-gallery-first-start.png"));

    // A click on a floating sticky the gallery partly covers raises the sticky; one on the
    // gallery's title bar raises the gallery again.
    QPoint onSticky;
    for (auto it = desk.cbegin(); it != desk.cend() && onSticky.isNull(); ++it) {
        if (!appWindows().value(it.key()).startsWith(QStringLiteral("Sticky: ")) || !it.value().intersects(galleryFrame))
            continue;
        for (const QPoint& corner : {it.value().topLeft() + QPoint(12, 12), it.value().topRight() + QPoint(-12, 12),
                                     it.value().bottomLeft() + QPoint(12, -12), it.value().bottomRight() + QPoint(-12, -12)}) {
            if (!galleryFrame.contains(corner)) {
                onSticky = corner;
                break;
            }
        }
    }
    QPoint client;
    {
        // The tiles are laid out in the client area, below the window manager's title bar.
        static const QRegularExpression corner(QStringLiteral(R"(Absolute upper-left X:\s+(-?\d+)[\s\S]*Absolute upper-left Y:\s+(-?\d+))"));
        const QRegularExpressionMatch at = corner.match(RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), galleryId}));
        ASSERT_TRUE(at.hasMatch());
        client = QPoint(at.captured(1).toInt(), at.captured(2).toInt());
    }
    ASSERT_FALSE(onSticky.isNull()) << "no floating sticky lies partly under the gallery";
    RealDesk::pointAt(onSticky, {QStringLiteral("click"), QStringLiteral("1")});
    RealDesk::pointAt(QPoint(galleryFrame.center().x(), (galleryFrame.top() + client.y()) / 2), {QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboveTheApp(&over); }, 10000))
        << "after a click the gallery lies under " << over.join(QStringLiteral(", ")).toStdString();
    const QPoint tile = smallTodayTile();
    ASSERT_FALSE(tile.isNull());

    // A small Today widget from the gallery.
    const QString placesFile = home.config() + QStringLiteral("/dorvane/widgets.json");
    RealDesk::pointAt(client + tile, {QStringLiteral("click"), QStringLiteral("1")});
    qulonglong widget = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        widget = RealDesk::windowNamed(QStringLiteral("^Today$"));
        return WidgetPlacements::load(placesFile).size() == 1 && widget != 0 && RealDesk::viewable(RealDesk::hex(widget));
    }, 20000)) << app.text();
    const QRect placed = RealDesk::shownRect(RealDesk::hex(widget));
    read();
    RealDesk::grabScreen(kGrabTo, QStringLiteral("WidgetPlacesGrab.*"), QStringLiteral("grabs/widget-added-first-start.png"));
    EXPECT_TRUE(screen.contains(placed)) << text(placed).toStdString();
    for (auto it = desk.cbegin(); it != desk.cend(); ++it) {
        EXPECT_FALSE(placed.intersects(it.value()))
            << "the widget " << text(placed).toStdString() << " covers " << appWindows().value(it.key()).toStdString() << " "
            << text(it.value()).toStdString();
    }

    // The widget program the app started ends with the private display.
    ASSERT_TRUE(app.quit());
}

TEST(WidgetPlacesGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

TEST(WidgetPlacesEndToEnd, theGalleryOpensAboveTheAppAndANewWidgetLandsOffItsCards)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("WidgetPlacesEndToEnd.*"), 220000,
                       {{QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("wmctrl"),
                         QStringLiteral("xprop")},
                        false, false, QStringLiteral("1920x1080x24")});
}

} // namespace widgetPlaces
