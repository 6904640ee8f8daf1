/*
 * Exercises the delete prompt's window, first through its presenter alone and at the end driven by
 * the model's delete operations. Answers travel from a key or button through the panel to
 * callbacks, which the tests record as pairs of "perform" and "don't ask again", with Escape
 * counted apart. Used alone, the presenter leaves the panel open after an answer, so one panel can
 * take several in a row and the test closes it itself.
 */
#include "FakeIndexServices.h"
#include "Model/ConfirmDeleteOps.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Shell/ConfirmDeletePanel.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the callbacks of one prompt reported, in order. They hold it by reference, so it must live
// as long as they can be called.
struct Answered {
    QList<std::pair<bool, bool>> answers;
    int escapes = 0;
};

class ConfirmDeletePanelTest : public ::testing::Test {
protected:
    // Opens one prompt through the presenter, recording what comes back.
    ConfirmDeletePanel* open(ConfirmDeletePanelPresenter& presenter, Answered& answered,
        const QString& title = QStringLiteral("Delete the sticky “Call Sam”?"))
    {
        presenter.open({title, QStringLiteral("It has a reminder for Tomorrow 9:00 AM and a running timer. You can undo with Ctrl+Z."),
                           title},
            [&answered](bool perform, bool dontAsk) { answered.answers << std::pair{perform, dontAsk}; },
            [&answered] { ++answered.escapes; });
        return presenter.panel();
    }

    // The prompt over a colourful desk, as a compositor would show it.
    static QImage onDesk(QWidget* panel)
    {
        // Starts as the desk's gradient with the grabbed panel drawn over it, so translucent parts
        // show the colours beneath in the saved picture.
        QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor(0x30, 0x60, 0xA0));
        gradient.setColorAt(1, QColor(0xE0, 0x90, 0x50));
        painter.fillRect(image.rect(), gradient);
        painter.drawPixmap(0, 0, panel->grab());
        return image;
    }
};

TEST_F(ConfirmDeletePanelTest, showsTheQuestionAsPlainTextAboveEveryWindow)
{
    ConfirmDeletePanelPresenter presenter(true);
    Answered answered;
    // The spy has to exist before the prompt opens, or it would miss the announcement.
    QSignalSpy announced(&presenter, &ConfirmDeletePanelPresenter::announced);
    // The title carries markup on purpose: a label that guessed its format would show "Call" in
    // bold and hide the tags.
    ConfirmDeletePanel* panel = open(presenter, answered, QStringLiteral("Delete the sticky “<b>Call</b> Sam”?"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_EQ(panel->accessibleName(), "alert");
    EXPECT_EQ(announced.count(), 1);

    ConfirmDeleteView* view = panel->view();
    EXPECT_EQ(view->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->titleLabel()->text(), "Delete the sticky “<b>Call</b> Sam”?");
    EXPECT_EQ(view->detailLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->suppressBox()->text(), "Don’t ask again");
    EXPECT_FALSE(view->suppressBox()->isChecked());
    EXPECT_EQ(view->cancelButton()->text(), "Cancel");
    EXPECT_EQ(view->deleteButton()->text(), "Delete");
    EXPECT_EQ(panel->width(), 360);
    EXPECT_GT(panel->height(), 100);
    EXPECT_EQ(view->surfaceRect().width(), 300);

    // Cancel sits left of Delete, at the right edge of the text column.
    EXPECT_LT(view->cancelButton()->geometry().right(), view->deleteButton()->geometry().left());
    // The panel is 360 wide and its surface 300, which leaves 30 on each side. Taking off a
    // further 16 gives 314, and the check allows one pixel more, so the button may end at 315 at
    // most.
    EXPECT_LE(view->deleteButton()->geometry().right(), 360 - 30 - 16 + 1);

    saveGrab(QPixmap::fromImage(onDesk(panel)), QStringLiteral("confirm-delete-light"));
    // The view inherits the palette set on the panel, so the second picture comes from the same
    // open prompt.
    panel->setPalette(Theme::palette(true));
    EXPECT_EQ(Theme::appearanceOf(panel->view()), Theme::Appearance::dark);
    saveGrab(QPixmap::fromImage(onDesk(panel)), QStringLiteral("confirm-delete-dark"));
    presenter.close();
    EXPECT_EQ(presenter.panel(), nullptr);
}

// Return is bound to the harmless button, so a hasty key press deletes nothing. The checkbox state
// goes along with a button's answer, while Escape has a callback of its own that carries no state.
TEST_F(ConfirmDeletePanelTest, returnPressesCancelWithTheCheckboxAndEscapeCancelsWithoutIt)
{
    ConfirmDeletePanelPresenter presenter(true);
    Answered answered;
    ConfirmDeletePanel* panel = open(presenter, answered);
    QTest::keyClick(panel, Qt::Key_Return);
    panel->view()->suppressBox()->setChecked(true);
    // The keypad's key arrives as Key_Enter, not Key_Return, so it needs its own check.
    QTest::keyClick(panel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(answered.answers, (QList<std::pair<bool, bool>>{{false, false}, {false, true}}));

    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(answered.escapes, 1);
    // The box is still ticked here, yet Escape adds no answer: the list stays at two.
    EXPECT_EQ(answered.answers.size(), 2);

    QTest::mouseClick(panel->view()->deleteButton(), Qt::LeftButton);
    // The tick from before still stands, so Delete reports true for both.
    EXPECT_EQ(answered.answers.last(), (std::pair{true, true}));
    presenter.close();
}

TEST_F(ConfirmDeletePanelTest, withoutACompositorTheWindowIsCutToTheGlass)
{
    ConfirmDeletePanelPresenter presenter(false);
    Answered answered;
    ConfirmDeletePanel* panel = open(presenter, answered);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // With no translucency the window's margin would show as a solid border, so the mask leaves
    // out the corner and keeps the centre.
    EXPECT_FALSE(panel->mask().contains(QPoint(5, 5)));
    EXPECT_TRUE(panel->mask().contains(panel->rect().center()));
    saveGrab(panel->grab(), QStringLiteral("confirm-delete-opaque"));
    presenter.close();
}

TEST_F(ConfirmDeletePanelTest, sitsALittleAboveTheMiddleOfTheVisibleFrame)
{
    // Sideways the panel is centred: (1440 - 360) / 2 = 540. Its bottom edge lies 38% down the
    // visible frame: 25 + 0.38 * 875 = 357.5, less the height of 200 gives 157.5, expected as 158.
    EXPECT_EQ(ConfirmDeletePanel::frameFor(QRect(0, 25, 1440, 875), QSize(360, 200)), QRect(540, 158, 360, 200));
    // A second screen to the right shows that the frame's own origin counts: 1440 + (1000 - 360) /
    // 2 = 1760, and 0.38 * 1000 - 210 = 170.
    EXPECT_EQ(ConfirmDeletePanel::frameFor(QRect(1440, 0, 1000, 1000), QSize(360, 210)), QRect(1760, 170, 360, 210));
}

TEST_F(ConfirmDeletePanelTest, givesTheKeyFocusBackToTheWindowThatHadIt)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // The window must really be active before the prompt opens, or there would be no focus to give
    // back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ConfirmDeletePanelPresenter presenter(true);
    Answered answered;
    ConfirmDeletePanel* panel = open(presenter, answered);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    presenter.close();
    // The window system changes activation asynchronously, so this polls for up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, 5000);
}

// The model's prompt through the real window: a replaced prompt's window goes, the new one answers.
TEST_F(ConfirmDeletePanelTest, theModelsPromptsOneWindowAtATime)
{
    QTemporaryDir folder;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    IndexHarness harness{folder.path(), calendar};
    ConfirmDeletePanelPresenter presenter(true);
    harness.model.confirmDeleteOps().setConfirmDeletePresenter(&presenter);

    // The first prompt's callbacks add 1 and the second's add 10, so one total tells which prompt
    // was answered and how often.
    int cancels = 0;
    int performs = 0;
    CheckItem item{QUuid::createUuid(), QStringLiteral("Standup")};
    item.at = TestTime::at(calendar, 2026, 3, 11, 9, 30);
    item.minutes = 15;
    harness.model.confirmDeleteOps().confirmDeleteTimedItem(item, [&] { ++cancels; }, [&] { ++performs; });
    // A QPointer turns null when the panel is destroyed, which makes the end of the first window
    // visible below.
    QPointer<ConfirmDeletePanel> first = presenter.panel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->view()->titleLabel()->text(), "Delete the timed item “Standup”?");
    EXPECT_EQ(first->view()->detailLabel()->text(), "It’s planned for 9:30 AM · 15m. You can undo with Ctrl+Z.");
    saveGrab(QPixmap::fromImage(onDesk(first)), QStringLiteral("confirm-delete-timed-item"));

    // With no text there is nothing to quote, so the title falls back to "this timed item".
    item.text.clear();
    harness.model.confirmDeleteOps().confirmDeleteTimedItem(item, [&] { cancels += 10; }, [&] { performs += 10; });
    // Replacing a prompt counts as cancelling it, and its callback has already run when the call
    // returns.
    EXPECT_EQ(cancels, 1);
    // The old window may go only once events are processed, so the check runs the event loop while
    // it waits.
    QTRY_VERIFY(first.isNull());
    ConfirmDeletePanel* second = presenter.panel();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->view()->titleLabel()->text(), "Delete this timed item?");

    second->view()->suppressBox()->setChecked(true);
    QTest::keyClick(second, Qt::Key_Return);
    // 1 from the replaced prompt plus 10 from this one: each was cancelled exactly once.
    EXPECT_EQ(cancels, 11);
    EXPECT_EQ(performs, 0);
    // The ticked box counts with Cancel too: the preference is off although nothing was deleted.
    EXPECT_FALSE(harness.model.prefs().boolValue(QStringLiteral("confirmTimedDelete")));
    // Here the answer also closes the window, with no close() from the test.
    EXPECT_EQ(presenter.panel(), nullptr);
    // The presenter is destroyed before the harness, so the model must not keep pointing to it.
    harness.model.confirmDeleteOps().setConfirmDeletePresenter(nullptr);
}

} // namespace
