/*
 * Draws the Today and Up Next views off screen from hand-built snapshots and checks what comes
 * out: sizes, colours, wrapped text, rows, labels, signals and accessible children. The fixture
 * holds one calendar and one moment, and the view tests pass both in, so results don't hang on the
 * wall clock. A test builds a snapshot, has draw() set the view up and grab it, and then reads
 * pixels, rows() or items(), or clicks. The last test needs no fixture: it puts a view in a window
 * on a fake window system and checks how the corners are kept clear.
 */
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "ContainerJson.h"
#include "TodayView.h"
#include "UpNextView.h"
#include "WidgetPaper.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

using Kind = WidgetSnapshot::UpNext::Kind;

// Drawn colours come out in 8 bits a channel.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    // Each channel must be within the tolerance by itself, so differences don't add up; alpha is
    // not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class WidgetViewsTest : public ::testing::Test {
protected:
    QDateTime at(int hour, int minute = 0, int day = 11) const { return TestTime::at(calendar, 2026, 3, day, hour, minute); }
    WidgetSnapshot todayOf(int count, int done) const
    {
        WidgetSnapshot snap;
        snap.generated = now;
        for (int i = 0; i < count; ++i)
            snap.today.append({QUuid::createUuid(), QStringLiteral("Today line %1 with a longer text that runs on and on").arg(i + 1), i < done});
        return snap;
    }
    // Sets calendar, scheme and entry, then grabs, which makes the view paint without being shown.
    // Tests that read rows() or items(), click or query accessibility call this first, so that the
    // view has its entry and has been through a paint.
    template <typename View>
    QImage draw(View& view, const WidgetSnapshot& snap, const QDateTime& moment, bool dark = false) const
    {
        view.setCalendar(calendar);
        view.setDark(dark);
        view.setEntry(snap, moment);
        return view.grab().toImage();
    }

    // Must stay declared before `now`: members are initialised in order of declaration, and `now`
    // is computed from this calendar.
    Calendar calendar = TestTime::calendar();
    QDateTime now = TestTime::worked(calendar); // 14:00
};

TEST_F(WidgetViewsTest, grabsOfEverySizeLightAndDark)
{
    WidgetSnapshot snap = todayOf(5, 2);
    const QUuid sticky = QUuid::createUuid();
    // Five entries, more than either size drawn here lists, so the pictures show full widgets: one
    // already ringing, one counting down (272 s is 4:32), a title too long for its row, and plain
    // times of day.
    snap.upNext = {
        {sticky, QStringLiteral("Stand-up call"), now.addSecs(-2 * 3600), Kind::ringing, sticky},
        {sticky, QStringLiteral("Tea"), now.addSecs(272), Kind::timer, sticky},
        {QUuid::createUuid(), QStringLiteral("Design review with a long title that cannot fit"), at(15, 30), Kind::plan, sticky},
        {QUuid::createUuid(), QStringLiteral("Pay rent"), at(17), Kind::reminder, sticky},
        {QUuid::createUuid(), QStringLiteral("Call mum"), at(19), Kind::reminder, sticky},
    };
    for (bool dark : {false, true}) {
        const QString scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
            TodayView today(family);
            const QImage image = draw(today, snap, now, dark);
            // A grab is in device pixels, so this equality holds at a device pixel ratio of 1.
            EXPECT_EQ(image.size(), WidgetFamilies::size(family));
            // The paper up to its edge between the rounded corners.
            EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 2), WidgetPaper::background(dark)));
            saveGrab(QPixmap::fromImage(image), QStringLiteral("widget-today-%1-%2").arg(WidgetFamilies::raw(family), scheme));
            // Up Next is drawn in small and medium; the large size is for Today alone here.
            if (family == WidgetFamily::large)
                continue;
            UpNextView upNext(family);
            saveGrab(QPixmap::fromImage(draw(upNext, snap, now, dark)),
                     QStringLiteral("widget-upnext-%1-%2").arg(WidgetFamilies::raw(family), scheme));
        }
        TodayView empty(WidgetFamily::medium);
        saveGrab(QPixmap::fromImage(draw(empty, WidgetSnapshot::empty(), now, dark)), QStringLiteral("widget-today-empty-") + scheme);
        UpNextView nothing(WidgetFamily::small);
        saveGrab(QPixmap::fromImage(draw(nothing, WidgetSnapshot::empty(), now, dark)), QStringLiteral("widget-upnext-empty-") + scheme);
    }
}

TEST_F(WidgetViewsTest, theEmptyTodayHintShowsWholeInEverySize)
{
    const QString hint = QString::fromUtf8(TodayView::emptyHint);
    // The width checks below mean something only while this is the font hintLines() wraps in;
    // change both together.
    const QFontMetricsF metrics(WidgetPaper::font(11));
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        SCOPED_TRACE(WidgetFamilies::raw(family).toStdString());
        // The text has the widget's width less a margin on either side.
        const double width = WidgetFamilies::size(family).width() - 2 * WidgetFamilies::margin;
        const QStringList lines = TodayView::hintLines(width);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), 2);
        // Every word of it, each line within the widget.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), hint);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    // The small size wraps it; a width too narrow for two lines ends it with an ellipsis.
    EXPECT_EQ(TodayView::hintLines(WidgetFamilies::size(WidgetFamily::small).width() - 2 * WidgetFamilies::margin).size(), 2);
    // 60 pixels can't hold the hint in two lines, so the last line is cut. The ellipsis has to fit
    // within the width as well, which the advance check below covers.
    const QStringList narrow = TodayView::hintLines(60);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow.last().endsWith(QChar(0x2026))) << narrow.last().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(narrow.last()), 60);
    for (bool dark : {false, true}) {
        TodayView small(WidgetFamily::small);
        saveGrab(QPixmap::fromImage(draw(small, WidgetSnapshot::empty(), now, dark)),
                 QStringLiteral("widget-today-empty-small-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

TEST_F(WidgetViewsTest, todayShowsAsManyRowsAsItsSizeTakesAndCountsTheRest)
{
    struct Case {
        WidgetFamily family;
        int count;
        int rows;
        const char* more;
    };
    // Rows plus the number in the text give the count: 10 items in a small widget are 3 rows and
    // "+7 more". Four items in a medium one are the boundary: all four show, with no text.
    const QList<Case> cases{
        {WidgetFamily::medium, 5, 4, "+1 more"}, {WidgetFamily::medium, 4, 4, ""}, {WidgetFamily::large, 10, 9, "+1 more"},
        {WidgetFamily::small, 10, 3, "+7 more"}, {WidgetFamily::small, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 items, %2").arg(c.count).arg(WidgetFamilies::raw(c.family)).toStdString());
        TodayView view(c.family);
        draw(view, todayOf(c.count, 0), now);
        // The rows come from the drawn view, while moreText() works from family and count alone;
        // checking both against one table keeps the two in step.
        EXPECT_EQ(view.rows().size(), c.rows);
        EXPECT_EQ(TodayView::moreText(c.family, c.count), QString::fromUtf8(c.more));
        // Every row fits inside the widget's margins.
        for (const QRectF& row : view.rows())
            EXPECT_LE(row.bottom(), view.height() - WidgetFamilies::margin);
    }
}

TEST_F(WidgetViewsTest, twoOfFiveDoneFillsFortyPercentOfTheRing)
{
    // Two of five is 0.4, and 0.4 of 360° is the 144° at which the arc must end.
    const WidgetSnapshot snap = todayOf(5, 2);
    EXPECT_DOUBLE_EQ(snap.progress(), 0.4);
    TodayView view(WidgetFamily::medium);
    const QImage image = draw(view, snap, now);
    saveGrab(QPixmap::fromImage(image), QStringLiteral("widget-today-ring"));
    // The ring's circle, from the top and clockwise: the arc covers 0° to 144°.
    const double size = TodayView::ringSize(WidgetFamily::medium);
    // Half a line width in from the outer edge is the middle of the stroke, where the colour is
    // least mixed with its surroundings. A ring of 26 has a line of 3.12, so its radius here would
    // be 13 - 1.56 = 11.44.
    const double radius = size / 2 - ProgressRing::lineWidth(size) / 2;
    // Follows the place the view gives the ring in its header; if that layout moves, this has to
    // move with it or the samples miss the ring.
    const QPointF centre(WidgetFamilies::margin + size / 2, WidgetFamilies::margin + 15);
    // Whether the full accent shows on the circle at `degrees` (a pixel either side allowed).
    const auto filled = [&](double degrees) {
        // Sine for x and minus cosine for y turn clockwise from the top, as y grows downwards: 0°
        // is straight up and 90° is straight right.
        const double angle = qDegreesToRadians(degrees);
        const QPoint point = (centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle))).toPoint();
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (near(image.pixelColor(point + QPoint(dx, dy)), WidgetColors::accent, 6))
                    return true;
            }
        }
        return false;
    };
    // The samples keep well off both ends of the arc: 120° is 24° before its end and 170° is 26°
    // past it, so the shape of the line's ends can't decide the result.
    for (double degrees : {20.0, 72.0, 120.0})
        EXPECT_TRUE(filled(degrees)) << degrees;
    for (double degrees : {170.0, 200.0, 270.0, 330.0})
        EXPECT_FALSE(filled(degrees)) << degrees;
    // The line is 0.12 of the ring's size: 22 gives 2.64 and 26 gives 3.12.
    EXPECT_DOUBLE_EQ(ProgressRing::lineWidth(22), 2.64);
    EXPECT_DOUBLE_EQ(ProgressRing::lineWidth(26), 3.12);
}

TEST_F(WidgetViewsTest, aRowTicksItsItemAndTheRestOpensTheMenuBar)
{
    // Item 0 is done and item 1 is not, so the two row clicks cover both directions of a tick.
    const WidgetSnapshot snap = todayOf(3, 1);
    TodayView view(WidgetFamily::medium);
    draw(view, snap, now);
    QSignalSpy ticks(&view, &WidgetView::tickRequested);
    QSignalSpy links(&view, &WidgetView::linkActivated);
    view.click(view.rows()[0].center());
    view.click(view.rows()[1].center());
    view.click(QPointF(WidgetFamilies::margin + 4, WidgetFamilies::margin + 4)); // the header
    // Three clicks give two ticks and one link: a row doesn't open the link as well, and the
    // header doesn't tick. The assertion also guards the indexing below.
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_EQ(ticks[0][0].toUuid(), snap.today[0].id);
    // The signal carries the state asked for, not the present one: the done item asks for false,
    // the open one for true.
    EXPECT_FALSE(ticks[0][1].toBool());
    EXPECT_TRUE(ticks[1][1].toBool());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toUrl(), QUrl(QStringLiteral("dorvane://menubar")));
}

TEST_F(WidgetViewsTest, screenReadersFindEachRowAndCanPressIt)
{
    const WidgetSnapshot snap = todayOf(2, 1);
    TodayView today(WidgetFamily::small);
    draw(today, snap, now);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(&today);
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->childCount(), 2);
    QAccessibleInterface* done = widget->child(0);
    EXPECT_EQ(done->text(QAccessible::Name), snap.today[0].text);
    EXPECT_EQ(done->text(QAccessible::Value), QStringLiteral("Done"));
    EXPECT_EQ(widget->child(1)->text(QAccessible::Value), QStringLiteral("Not done"));
    EXPECT_EQ(done->role(), QAccessible::Button);
    EXPECT_EQ(widget->indexOfChild(widget->child(1)), 1);
    EXPECT_EQ(done->parent(), widget);
    QSignalSpy ticks(&today, &WidgetView::tickRequested);
    ASSERT_TRUE(done->actionInterface());
    // Pressing through accessibility has to end in the same signal as a click; the row is done, so
    // it asks for false.
    done->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_FALSE(ticks[0][1].toBool());

    WidgetSnapshot coming;
    const QUuid sticky = QUuid::createUuid();
    // A ring that began a minute ago is labelled "Now", and the accessible name is that label
    // followed by the title. An Up Next row opens something instead of ticking it, hence a link
    // and not a button.
    coming.upNext = {{sticky, QStringLiteral("Stand-up"), now.addSecs(-60), Kind::ringing, sticky}};
    UpNextView upNext(WidgetFamily::small);
    draw(upNext, coming, now);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&upNext);
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Now Stand-up"));
    EXPECT_EQ(list->child(0)->role(), QAccessible::Link);
}

TEST_F(WidgetViewsTest, upNextListsWhatIsAheadAtTheEntrysMoment)
{
    const QUuid sticky = QUuid::createUuid(), plan = QUuid::createUuid();
    WidgetSnapshot snap;
    snap.generated = now;
    // Of the eight entries the seven-hour-old ring is dropped and the two-hour-old one stays,
    // leaving seven. Small takes the first three; medium takes Ringing, Plan, Later 0 and Later 1.
    // Most entries share one id, so a row can't be found by id.
    snap.upNext = {
        {sticky, QStringLiteral("Old ring"), now.addSecs(-7 * 3600), Kind::ringing, sticky},
        {sticky, QStringLiteral("Ringing"), now.addSecs(-2 * 3600), Kind::ringing, sticky},
        {QUuid::createUuid(), QStringLiteral("Plan"), at(15), Kind::plan, plan},
    };
    for (int i = 0; i < 5; ++i)
        snap.upNext.append({sticky, QStringLiteral("Later %1").arg(i), at(16 + i), Kind::reminder, sticky});

    UpNextView small(WidgetFamily::small), medium(WidgetFamily::medium);
    draw(small, snap, now);
    draw(medium, snap, now);
    EXPECT_EQ(small.items().size(), 3);
    ASSERT_EQ(medium.items().size(), 4);
    EXPECT_EQ(medium.items()[0].title, QStringLiteral("Ringing"));
    EXPECT_EQ(UpNextView::timeLabel(medium.items()[0], now, calendar), QStringLiteral("Now"));
    EXPECT_EQ(medium.items()[1].title, QStringLiteral("Plan"));
    EXPECT_EQ(medium.rows().size(), 4);

    // The plan row opens the day plan's sticky; rows go by position.
    QSignalSpy links(&medium, &WidgetView::linkActivated);
    // Clicked in reverse, row 1 before row 0, so the first link is the plan's. The link is built
    // from the entry's last field, not its first: for the plan row these differ.
    medium.click(medium.rows()[1].center());
    medium.click(medium.rows()[0].center());
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0][0].toUrl(), QUrl(QStringLiteral("dorvane://sticky/") + ContainerJson::uuidText(plan)));
    EXPECT_EQ(links[1][0].toUrl(), QUrl(QStringLiteral("dorvane://sticky/") + ContainerJson::uuidText(sticky)));

    // At the plan item's own time it is no longer ahead.
    draw(medium, snap, at(15));
    // Ringing, by now three hours old, keeps index 0; Plan is due exactly now and leaves, so Later
    // 0 moves up to index 1.
    EXPECT_EQ(medium.items()[1].title, QStringLiteral("Later 0"));
}

TEST_F(WidgetViewsTest, timeLabelsCountDownOrShowTheTimeOfDay)
{
    const QUuid id = QUuid::createUuid();
    // 272 s is 4 min 32 s. The hour part appears when there is one: 3723 s is 1 h 2 min 3 s.
    EXPECT_EQ(UpNextView::timeLabel({id, {}, now.addSecs(272), Kind::timer, id}, now, calendar), QStringLiteral("4:32"));
    EXPECT_EQ(UpNextView::timeLabel({id, {}, now.addSecs(3723), Kind::timer, id}, now, calendar), QStringLiteral("1:02:03"));
    // A part of a second counts as a whole one, so a running timer doesn't read 0:00 before its
    // end.
    EXPECT_EQ(UpNextView::timeLabel({id, {}, now.addMSecs(500), Kind::timer, id}, now, calendar), QStringLiteral("0:01"));
    EXPECT_EQ(UpNextView::timeLabel({id, {}, at(17, 5), Kind::reminder, id}, now, calendar), QStringLiteral("5:05 PM"));
    // The moment is the same as above and so is the hour; the German locale is what turns 5:05 PM
    // into 17:05.
    EXPECT_EQ(UpNextView::timeLabel({id, {}, at(17, 5), Kind::plan, id}, now, TestTime::calendar("Europe/London", "de_DE")),
              QStringLiteral("17:05"));
}

} // namespace

#include "FakeWindowSystem.h"
#include "WidgetWindow.h"

namespace {

// A widget's window has the desk cards' rounded corners on every desktop: clear where a compositor
// draws them, cut to the sheet where none runs or where it would shadow the whole window.
TEST(WidgetWindowCorners, roundedWithOrWithoutACompositor)
{
    struct Case {
        const char* what;
        bool compositing;
        bool shadowsEveryWindow;
        bool clear;
    };
    const Case cases[] = {
        {"a compositor", true, false, true},
        {"none", false, false, false},
        {"one that shadows every window", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the window, which holds a pointer to it, so that it is destroyed after
        // the window. Its flags are set before the window is built, as nothing later tells the
        // window of a change.
        FakeWindowSystem windows;
        windows.isCompositing = c.compositing;
        windows.isShadowingEveryWindow = c.shadowsEveryWindow;
        WidgetWindow window(new TodayView(WidgetFamily::small), &windows);
        EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), c.clear);
        const QRect all = window.rect();
        const QPoint corner = all.topLeft() + QPoint(1, 1);
        if (c.clear) {
            EXPECT_TRUE(window.mask().isEmpty());
            QImage shot(all.size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined contents, so without this fill the corner's alpha would
            // mean nothing.
            shot.fill(Qt::transparent);
            // DrawChildren alone leaves out the window's own background, so the picture holds what
            // the view paints: nothing in the corner, opaque in the middle.
            window.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
            EXPECT_EQ(qAlpha(shot.pixel(corner)), 0);
            EXPECT_EQ(qAlpha(shot.pixel(all.center())), 255);
            saveGrab(QPixmap::fromImage(shot), QStringLiteral("widget-window-clear-corners"));
        } else {
            EXPECT_FALSE(window.mask().contains(corner));
            // QRect::right() and bottom() are the last pixels inside, so this is one pixel in from
            // the far corner, the mirror of `corner`.
            EXPECT_FALSE(window.mask().contains(QPoint(all.right() - 1, all.bottom() - 1)));
            EXPECT_TRUE(window.mask().contains(all.center()));
            // The middle of the topmost row stays in the mask: the cut takes the corners, not a
            // strip along the edge.
            EXPECT_TRUE(window.mask().contains(QPoint(all.center().x(), 0)));
        }
    }
}

} // namespace
