// A block dragged by its handle with the real pointer, on a private X server with openbox: it moves
// above the row it is dropped on, with its subtasks. The program runs on a private X server of its
// own (never the user's desktop).

#include "NotePageFixture.h"
#include "QtPrint.h"
#include "RealDesk.h"

#include <QCursor>
#include <QProcess>

namespace {

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_BLOCK_DRAG_UNDER_XVFB";

class BlockDragWindow : public NotePageFixture {
protected:
    void SetUp() override
    {
        if (!RealDesk::skipReason().isEmpty())
            GTEST_SKIP() << RealDesk::skipReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    QPoint onScreen(BlockRow& row, QPoint at) { return row.mapToGlobal(at); }
};

TEST_F(BlockDragWindow, aBlockDraggedByItsHandleMovesWithItsSubtasks)
{
    openPage({paragraph(QStringLiteral("intro")), todo(QStringLiteral("trip")), todo(QStringLiteral("tickets"), false, 1),
        todo(QStringLiteral("bags"), false, 2), paragraph(QStringLiteral("end"))});
    page->move(80, 60);
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), waitMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), waitMs));

    // Over the handle first, so the gutter shows and the handle takes the press. The window manager
    // may still be placing the window: the pointer is moved again until it stands on the handle.
    QPoint handle;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        handle = onScreen(row(1), row(1).handleRect().center());
        if (QCursor::pos() != handle)
            RealDesk::xdotool({"mousemove", QString::number(handle.x()), QString::number(handle.y())});
        return QCursor::pos() == handle && row(1).hovering()
            && row(1).handleRect().contains(row(1).mapFromGlobal(QCursor::pos()));
    }, waitMs));
    const QPoint target = onScreen(row(0), QPoint(row(0).width() / 2, row(0).height() / 2));

    // The drag runs in its own event loop here, so the pointer is moved from outside meanwhile.
    QStringList steps{"mousedown", "1"};
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = handle + (target - handle) * i / 8;
        steps << "sleep" << "0.1" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    steps << "sleep" << "0.3" << "mouseup" << "1";
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), steps);
    ASSERT_TRUE(pointer.waitForStarted(waitMs));
    const QStringList moved{"todo:trip: :0", "todo:tickets: :1", "todo:bags: :2", "p:intro", "p:end"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageBlocks() == moved; }, waitMs)) << pageBlocks().join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, waitMs));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move Block");
    EXPECT_EQ(describe(note->blocks()), moved);
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "xdotool"}, QStringLiteral("the block drag test"));
}
