// Board cards dragged with the real pointer on a private X server with openbox: a card dropped on
// another column of its board changes status and Ctrl+Z takes it back; a card of another
// database's board is refused. xdotool drives the pointer from outside while Qt's drag runs.
// Skips when Xvfb, openbox or xdotool is missing.

#include "DatabaseFixture.h"
#include "RealDesk.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleHints>

namespace {

const char* const kBoardRerunMarker = "DORVANE_BOARD_UNDER_XVFB";
constexpr int kBoardWaitMs = 60000;

class BoardWindowsTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        if (!RealDesk::skipReason().isEmpty())
            GTEST_SKIP() << RealDesk::skipReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        tasks = addDatabase(QStringLiteral("Tasks"),
            {dbRow(QStringLiteral("Draft plan")), dbRow(QStringLiteral("Book venue"), 1), dbRow(QStringLiteral("Send invites"))});
        elsewhere = addDatabase(QStringLiteral("Elsewhere"), {dbRow(QStringLiteral("Foreign card"))});
        db = tasks;
        openHosted({databaseBlock(*tasks, QStringLiteral("board")), databaseBlock(*elsewhere, QStringLiteral("board"))},
            QSize(820, 640));
        // The main menu's Undo, as the app has it.
        auto* undo = new QAction(host.get());
        undo->setShortcut(QKeySequence::Undo);
        QObject::connect(undo, &QAction::triggered, &model, &AppModel::undo);
        host->addAction(undo);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get(), kBoardWaitMs));
        ASSERT_TRUE(RealDesk::activate(QString::number(host->winId())));
    }

    BoardView* board(int i) const { return host->view(i)->board(); }
    QPoint cardOnScreen(BoardView* on, const QUuid& id) const { return on->mapToGlobal(on->cardRect(id).center()); }
    QPoint columnOnScreen(BoardView* on, int status) const
    {
        const QRect column = on->columnRect(status);
        return on->mapToGlobal(QPoint(column.center().x(), column.bottom() - 20));
    }

    // Presses at `from`, moves in steps to `to` and lets go, from another process: Qt's drag runs
    // its own loop here until the button comes up. Returns once xdotool is done.
    void dragPointer(QPoint from, QPoint to)
    {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"),
            QStringLiteral("sleep"), QStringLiteral("0.2")};
        for (int step = 1; step <= 12; ++step) {
            const QPoint at = from + (to - from) * step / 12;
            steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                  << QStringLiteral("sleep") << QStringLiteral("0.05");
        }
        steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"), steps);
        ASSERT_TRUE(pointer.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, kBoardWaitMs));
        ASSERT_EQ(pointer.exitCode(), 0);
    }
    int statusOf(const Database* in, int row) const { return in->rows().at(row).status; }

    Database* tasks = nullptr;
    Database* elsewhere = nullptr;
};

TEST_F(BoardWindowsTest, aCardDraggedToAnotherColumnChangesStatusAndCtrlZTakesItBack)
{
    const QUuid draft = tasks->rows().at(0).id;
    QSignalSpy ended(board(0), &BoardView::cardDragEnded);
    dragPointer(cardOnScreen(board(0), draft), columnOnScreen(board(0), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(tasks, 0) == 2; }, kBoardWaitMs)) << "the card never landed on Done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kBoardWaitMs));
    EXPECT_EQ(ended.first().at(1).value<Qt::DropAction>(), Qt::MoveAction);
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Change Status")});
    EXPECT_EQ(board(0)->columnRows(2), std::vector<int>{0});
    settle();
    saveGrab(host->grab(), QStringLiteral("database-board-xvfb-dropped"));

    RealDesk::key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusOf(tasks, 0) == 0; }, kBoardWaitMs)) << "Ctrl+Z did not take it back";
    EXPECT_EQ(board(0)->columnRows(0), (std::vector<int>{0, 2}));
}

TEST_F(BoardWindowsTest, aCardOfAnotherDatabaseIsRefused)
{
    const QUuid foreign = elsewhere->rows().at(0).id;
    QSignalSpy ended(board(1), &BoardView::cardDragEnded);
    dragPointer(cardOnScreen(board(1), foreign), columnOnScreen(board(0), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kBoardWaitMs)) << "the drag never ended";
    EXPECT_EQ(ended.first().at(0).value<QUuid>(), foreign);
    EXPECT_EQ(ended.first().at(1).value<Qt::DropAction>(), Qt::IgnoreAction) << "the other board took the card";
    EXPECT_EQ(statusOf(elsewhere, 0), 0);
    EXPECT_EQ(board(0)->columnRows(1), std::vector<int>{1});
    EXPECT_TRUE(steps().isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, kBoardRerunMarker, {"openbox", "xdotool", "wmctrl"},
        QStringLiteral("the real-window board test"));
}
