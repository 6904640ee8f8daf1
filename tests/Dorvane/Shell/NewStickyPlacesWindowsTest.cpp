// Where stickies made by the user's actions land, on a real X server with openbox: pinned notes
// and a next-morning reminder made while an ordinary window of the app is active stay off its
// title bar and menu bar, and two pins in a row land at two places. The program runs on a private
// X server of its own (never the user's desktop) and reads the windows back from it.

#include "Desk/StickyPanel.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/StickyOps.h"
#include "RealDeskTest.h"
#include "Shell/WorkingWindow.h"
#include "Store/Note.h"
#include "WidgetTestApp.h"

#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using RealDesk::hex;

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_NEW_STICKY_PLACES_UNDER_XVFB";

QString describe(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

class NewStickyPlacesTest : public RealDeskTest {
protected:
    void TearDown() override
    {
        if (model)
            model->deskOps().setKeepClearAreas({});
        RealDeskTest::TearDown();
    }
    // The paper of the sticky's window as the window manager has it, once shown.
    QRect shownPaper(const Sticky& sticky)
    {
        StickyPanel* panel = desk->stickyPanels().value(sticky.uuid());
        if (!panel || !QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs))
            return {};
        return panel->contentFrame();
    }
};

TEST_F(NewStickyPlacesTest, pinsAndRemindersStayOffTheWorkingWindowsBarsAndOffEachOther)
{
    model->deskOps().setKeepClearAreas(&WorkingWindow::keepClearAreas);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The notes window the user works in: menu bar over the page, across the top of the screen.
    QWidget notes;
    notes.setWindowTitle(QStringLiteral("Dorvane"));
    auto* column = new QVBoxLayout(&notes);
    column->setContentsMargins(0, 0, 0, 0);
    auto* menus = new QMenuBar(&notes);
    menus->addMenu(QStringLiteral("Format"));
    menus->addMenu(QStringLiteral("Help"));
    column->setMenuBar(menus);
    column->addStretch(1);
    // Its menu bar lies where a pinned note is wanted (60 below the top).
    notes.setGeometry(QRect(screen.left() + 60, screen.top() + 50, screen.width() - 120, screen.height() - 120));
    notes.show();
    ASSERT_TRUE(RealDesk::activate(hex(notes.winId())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &notes && notes.frameGeometry() != notes.geometry(); },
                                waitMs));
    const QRect bars(notes.frameGeometry().topLeft(),
                     QPoint(notes.frameGeometry().right(), menus->mapToGlobal(QPoint(0, menus->height())).y()));

    Note* pricing = model->noteOps().newNote(QStringLiteral("Pricing experiments"), std::nullopt, {}, false);
    Note* trip = model->noteOps().newNote(QStringLiteral("Lisbon trip"), std::nullopt, {}, false);
    ASSERT_TRUE(pricing && trip);
    model->stickyOps().pinNoteToDesktop(*pricing);
    model->stickyOps().pinNoteToDesktop(*trip);
    model->stickyOps().remindTomorrow(*pricing);
    QList<QRect> papers;
    for (const Sticky* sticky : model->looseStickies()) {
        papers << shownPaper(*sticky);
        ASSERT_FALSE(papers.last().isEmpty()) << sticky->listTitle().toStdString();
    }
    ASSERT_EQ(papers.size(), 3);
    for (qsizetype i = 0; i < papers.size(); ++i) {
        EXPECT_FALSE(papers[i].intersects(bars)) << describe(papers[i]).toStdString() << " covers the bars "
                                                 << describe(bars).toStdString();
        EXPECT_TRUE(screen.contains(papers[i])) << describe(papers[i]).toStdString();
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(papers[i].intersects(papers[j])) << describe(papers[i]).toStdString() << " covers "
                                                          << describe(papers[j]).toStdString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool", "xwininfo"},
                                       QStringLiteral("the real-window new sticky test"));
}
