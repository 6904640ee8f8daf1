// The "/" menu's window on a real X server with openbox: beside the caret on the caret's screen,
// never taking the keyboard from the text it belongs to. The program runs on a private X server
// of its own (never the user's desktop).

#include "BlockTextFixture.h"
#include "QtPrint.h"
#include "RealDesk.h"

#include "Editor/SlashMenuPanel.h"
#include "UI/Components.h"

#include "Compositing.h"
#include "PrivateSessionBus.h"

#include <QCursor>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>

namespace {

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_SLASH_MENU_UNDER_XVFB";

TEST(SlashMenuFrame, BelowTheCaretFlippedAboveAtTheBottomMovedLeftAtTheRight)
{
    struct Case {
        const char* what;
        QRect caret;
        QRect visible;
        int rows;
        QRect frame;
    };
    const QRect screen(0, 0, 1440, 875);
    const Case cases[] = {
        // All thirteen rows: a 356 high card in a 388 high window, its card 10 left of the caret and 6 below.
        {"below", QRect(300, 200, 1, 18), screen, 13, QRect(274, 208, 282, 388)},
        // Near the bottom: above the caret, the card's bottom 6 above its top.
        {"flipped above", QRect(300, 700, 1, 18), screen, 13, QRect(274, 322, 282, 388)},
        // Near the right edge the card, not its shadow margin, ends at the screen's edge.
        {"right edge", QRect(1400, 200, 1, 18), screen, 2, QRect(1440 - 16 - 250, 208, 282, 32 + 2 * 24 + 44)},
        // Near the left edge it keeps to the caret, 10 left of it.
        {"left edge", QRect(5, 200, 1, 18), screen, 2, QRect(5 - 10 - 16, 208, 282, 32 + 2 * 24 + 44)},
        // Flipped above a caret near the top of a short screen, and left there.
        {"top edge", QRect(300, 60, 1, 18), QRect(0, 0, 800, 200), 13, QRect(274, 60 - 6 - 120 - 16, 282, 120 + 32)},
        // A short screen caps the card at 60 % of its height.
        {"short screen", QRect(300, 10, 1, 18), QRect(0, 0, 800, 400), 13, QRect(274, 18, 282, 240 + 32)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlashMenuPanel::frameFor(c.caret, c.visible, c.rows), c.frame) << c.what;
}

class SlashMenuWindow : public BlockTextFixture {
protected:
    void SetUp() override
    {
        if (!RealDesk::skipReason().isEmpty())
            GTEST_SKIP() << RealDesk::skipReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    bool menuShown() const { return panel.isVisible() && panel.windowHandle() && panel.windowHandle()->isExposed(); }
    int highlighted() const
    {
        for (qsizetype i = 0; i < panel.rows().size(); ++i) {
            if (panel.rows()[i]->selected())
                return int(i);
        }
        return -1;
    }

    SlashMenuPanel panel;
};

TEST_F(SlashMenuWindow, OpensBesideTheCaretWrapsAppliesAndCloses)
{
    openShown({paragraph(""), paragraph("")});
    page.move(120, 90);
    BlockTextView& v = focused(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.hasFocus(); }, waitMs));

    QTest::keyClicks(&v, QStringLiteral("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, waitMs));
    const QRect caret = v.caretScreenRect();
    QScreen* screen = QGuiApplication::screenAt(caret.topLeft());
    ASSERT_TRUE(screen);
    EXPECT_EQ(panel.screen(), screen);
    EXPECT_EQ(panel.geometry(), SlashMenuPanel::frameFor(caret, screen->availableGeometry(), 13, SlashMenuPanel::clearMargin()));
    EXPECT_EQ(panel.rows().size(), 13);
    EXPECT_EQ(panel.parentWidget(), &page);
    // The keyboard stays with the text.
    EXPECT_TRUE(v.hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &page);
    saveGrab(panel.grab(), QStringLiteral("slash-menu"));
    // Without a compositor the window is cut to its card: the pixels inside the cut at the
    // rounded corners are the card's, with no dark specks of the unpainted margin.
    if (!panel.mask().isEmpty()) {
        const QRegion cut = panel.mask();
        const QRect card = cut.boundingRect();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = screen->grabWindow(0).toImage();
            return shot.pixelColor(panel.mapToGlobal(card.center()) - screen->geometry().topLeft()).lightness() > 200;
        }, waitMs));
        const QImage shot = screen->grabWindow(0).toImage();
        saveGrab(QPixmap::fromImage(shot), QStringLiteral("slash-menu-screen"));
        QStringList dark;
        for (const QPoint corner : {card.topLeft(), card.topRight() - QPoint(15, 0), card.bottomLeft() - QPoint(0, 15),
                 card.bottomRight() - QPoint(15, 15)}) {
            for (int y = corner.y(); y < corner.y() + 16; ++y) {
                for (int x = corner.x(); x < corner.x() + 16; ++x) {
                    if (!cut.contains(QPoint(x, y)))
                        continue;
                    const QPoint on = panel.mapToGlobal(QPoint(x, y)) - screen->geometry().topLeft();
                    if (shot.pixelColor(on).lightness() < 160)
                        dark << QStringLiteral("%1,%2").arg(x).arg(y);
                }
            }
        }
        EXPECT_TRUE(dark.isEmpty()) << dark.join(u' ').toStdString();
    }

    // Up from the first row wraps to the last, Down from there to the first.
    QTest::keyClick(&v, Qt::Key_Up);
    EXPECT_EQ(ui().slashIndex(), 12);
    EXPECT_EQ(highlighted(), 12);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(highlighted(), 0);
    // Typing narrows the rows; Return applies the highlighted one.
    QTest::keyClicks(&v, QStringLiteral("head"));
    EXPECT_EQ(panel.rows().size(), 2);
    QTest::keyClick(&v, Qt::Key_Down);
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_EQ(highlighted(), 0);
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_EQ(shown(), (QStringList{"h2:", "p:"}));
    EXPECT_FALSE(ui().slashBlock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, waitMs));

    // Escape closes it and keeps it closed while the word goes on; a second Escape ends editing.
    BlockTextView& next = focused(1, 0);
    QTest::keyClicks(&next, QStringLiteral("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, waitMs));
    QTest::keyClick(&next, Qt::Key_Escape);
    EXPECT_FALSE(ui().slashBlock());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, waitMs));
    EXPECT_TRUE(next.hasFocus());
    QTest::keyClicks(&next, QStringLiteral("to"));
    EXPECT_FALSE(ui().slashBlock());
    EXPECT_FALSE(panel.isVisible());
    QTest::keyClick(&next, Qt::Key_Escape);
    EXPECT_FALSE(next.hasFocus());
    // Emptied, the block opens the menu again.
    next.setFocus();
    next.selectAll();
    QTest::keyClick(&next, Qt::Key_Backspace);
    QTest::keyClicks(&next, QStringLiteral("/"));
    EXPECT_TRUE(ui().slashBlock());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, waitMs));
    // A row that opens under a resting pointer is not chosen; the highlight follows the pointer
    // once it moves into a row, and a click applies that row.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(panel.rows()[3], &enter);
    EXPECT_EQ(ui().slashIndex(), 0);
    QCursor::setPos(panel.rows()[3]->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == panel.rows()[3]->mapToGlobal(QPoint(5, 5)); }, waitMs));
    QCoreApplication::sendEvent(panel.rows()[3], &enter);
    EXPECT_EQ(ui().slashIndex(), 3);
    EXPECT_EQ(highlighted(), 3);
    panel.rows()[3]->click();
    EXPECT_EQ(shown(), (QStringList{"h2:", "todo:: :0"}));
    EXPECT_TRUE(next.hasFocus());
}

// Under a compositor that shadows every window whole (xcompmgr -c), as where none runs, the window
// is the card itself, cut to its corners: a clear margin would show that shadow as a dark square
// around the card, reaching into the line being typed.
TEST_F(SlashMenuWindow, TheWindowIsTheCardWhereNoClearMarginShows)
{
    openShown({paragraph(""), paragraph("")});
    page.move(120, 90);
    const auto check = [&](int row, const QString& grab) {
        EXPECT_FALSE(Compositing::clearMargins());
        EXPECT_EQ(SlashMenuPanel::clearMargin(), 0);
        BlockTextView& v = focused(row, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.hasFocus(); }, waitMs));
        QTest::keyClicks(&v, QStringLiteral("/"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menuShown(); }, waitMs));
        // Nothing of the window around the card (where it opens is the test above's).
        EXPECT_EQ(panel.width(), SlashMenuPanel::cardWidth);
        EXPECT_FALSE(panel.mask().contains(QPoint(0, 0))) << "cut to the card's corners";
        EXPECT_TRUE(panel.mask().contains(panel.rect().center()));
        saveGrab(QGuiApplication::primaryScreen()->grabWindow(0), grab);
        QTest::keyClick(&v, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, waitMs));
    };
    check(0, QStringLiteral("slash-menu-no-compositor"));
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "no xcompmgr";
    QProcess compositor;
    PrivateSessionBus::dieWithTest(compositor);
    compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
    const auto stop = qScopeGuard([&] {
        compositor.terminate();
        compositor.waitForFinished(waitMs);
    });
    ASSERT_TRUE(compositor.waitForStarted(waitMs));
    ASSERT_TRUE(QTest::qWaitFor([] { return Compositing::active(); }, waitMs));
    // Under xcompmgr -c, which shadows every window whole: a clear margin would show that shadow
    // as a dark square around the card, reaching into the line being typed.
    check(1, QStringLiteral("slash-menu-xcompmgr"));
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl"}, QStringLiteral("the slash menu window test"));
}
