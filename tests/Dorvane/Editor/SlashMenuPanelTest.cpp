// The "/" menu's window on a real X server with openbox: beside the caret on the caret's screen,
// never taking the keyboard from the text it belongs to. The program runs on a private X server
// of its own (never the user's desktop).

#include "BlockTextFixture.h"
#include "QtPrint.h"
#include "RealDesk.h"

#include "Editor/SlashMenuPanel.h"
#include "UI/Components.h"

#include <QCursor>
#include <QScreen>

namespace {

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_SLASH_MENU_UNDER_XVFB";

TEST(SlashMenuFrame, BelowTheCaretFlippedAboveOrMovedLeftAtTheEdges)
{
    const QRect visible(0, 0, 1440, 875);
    // All thirteen rows: a 356 high card in a 388 high window, its card 10 left of the caret and 6 below.
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(300, 200, 1, 18), visible, 13), QRect(274, 208, 282, 388));
    // Near the bottom: above the caret, the card's bottom 6 above its top.
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(300, 700, 1, 18), visible, 13), QRect(274, 322, 282, 388));
    // Near an edge the card, not its shadow margin, ends at the screen's edge.
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(1400, 200, 1, 18), visible, 2).right(), 1440 - 16 - 1 + 32);
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(5, 200, 1, 18), visible, 2).left(), -16);
    // Flipped above a caret near the top of a short screen: the card's top stays on the screen.
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(300, 60, 1, 18), QRect(0, 0, 800, 200), 13).top(), -16);
    // A short screen caps the card at 60 % of its height.
    EXPECT_EQ(SlashMenuPanel::frameFor(QRect(300, 10, 1, 18), QRect(0, 0, 800, 400), 13).height(), 240 + 32);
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
    EXPECT_EQ(panel.geometry(), SlashMenuPanel::frameFor(caret, screen->availableGeometry(), 13));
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

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl"}, QStringLiteral("the slash menu window test"));
}
