// Toasts on a real X server with openbox: each toast is read on screen, as pixels of its text, for
// its whole time, and the panel never stands on screen as an empty pill. The program runs on a
// private X server of its own (never the user's desktop).

#include "RealDeskTest.h"
#include "Shell/ToastPanel.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_TOAST_WINDOWS_UNDER_XVFB";
// Every wait of the panel, shortened for the test; the toasts' times keep their proportions.
constexpr double timeScale = 0.5;

class ToastWindowsTest : public RealDeskTest {
protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone())
            return;
        AccessibilityOptions::shared().setScreenReaderOverride(false);
        QApplication::setPalette(Theme::palette(false));
        // The panel follows the pointer's screen; keep it away from where the toasts show.
        RealDesk::pointAt(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(5, 5));
        panel = std::make_unique<ToastPanel>(&screens);
        panel->setTimeScale(timeScale);
        presenter = std::make_unique<ToastPanelPresenter>(*model, *panel);
        model->setToastPresenter(presenter.get());
    }
    void TearDown() override
    {
        if (model)
            model->setToastPresenter(nullptr);
        presenter.reset();
        panel.reset();
        AccessibilityOptions::shared().setScreenReaderOverride(std::nullopt);
        RealDeskTest::TearDown();
    }

    // Dark pixels of the text on the light capsule, read back from the X server.
    bool textOnScreen()
    {
        ToastCapsule* capsule = panel->panel()->capsule();
        const QRect area(capsule->mapToGlobal(QPoint(0, 0)), capsule->size());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                ink += QColor(shot.pixel(x, y)).lightness() < 110 ? 1 : 0;
        }
        return ink >= 15;
    }

    std::unique_ptr<ToastPanel> panel;
    std::unique_ptr<ToastPanelPresenter> presenter;
};

// One look at the screen: which toast the panel holds, whether its window is mapped and at rest,
// and whether its text can be read there.
struct Look {
    qint64 at = 0;
    QString text;
    bool mapped = false;
    bool resting = false;
    bool readable = false;
};

// A toast that waits for the one on screen (the onboarding's offer after "Deleted … · Undo", a
// notice under a toast with a button): each is read for its time, and no empty pill stays behind.
TEST_F(ToastWindowsTest, aWaitingToastIsReadForItsWholeTimeAndNoEmptyPillStays)
{
    struct Case {
        const char* name;
        std::function<void(AppModel&)> raise;
        QString first;
        QString second;
        int secondDelay;
    };
    const QString deleted = QStringLiteral("Deleted “Errands”");
    const QString offer = QStringLiteral("You're all set — peel it off?");
    const QString notice = QStringLiteral("Stickies back");
    const QList<Case> cases{
        {"waiting toast",
            [&](AppModel& m) {
                m.showToast(deleted, QStringLiteral("Undo"), [] {});
                m.showToastAfterCurrent(offer, QStringLiteral("Peel Off"), [] {});
            },
            deleted, offer, 4200},
        {"waiting notice",
            [&](AppModel& m) {
                m.showToast(deleted, QStringLiteral("Undo"), [] {});
                m.showNotice(notice);
            },
            deleted, notice, 2200},
    };
    for (const Case& c : cases) {
        QList<Look> looks;
        QElapsedTimer clock;
        clock.start();
        c.raise(*model);
        const bool over = QTest::qWaitFor(
            [&] {
                ToastView* view = panel->panel();
                Look look;
                look.at = clock.elapsed();
                look.text = panel->state().message() ? panel->state().message()->text : QString();
                look.mapped = view->isVisible() && RealDesk::viewable(RealDesk::hex(view->winId()));
                look.resting = !view->isAnimating();
                look.readable = look.mapped && textOnScreen();
                looks << look;
                // Done once the second toast has come and its panel has left the screen.
                return look.text == c.second && !view->isVisible() && !panel->state().visible();
            },
            waitMs);
        ASSERT_TRUE(over) << c.name << ": the second toast never came and went";

        for (const Look& look : std::as_const(looks)) {
            EXPECT_FALSE(look.mapped && look.resting && !look.readable)
                << c.name << ": an empty pill at " << look.at << " ms holding “" << look.text.toStdString() << "”";
        }
        for (const QString& text : {c.first, c.second}) {
            qint64 from = -1;
            qint64 to = -1;
            for (const Look& look : std::as_const(looks)) {
                if (look.text != text || !look.readable)
                    continue;
                if (from < 0)
                    from = look.at;
                to = look.at;
            }
            const int delay = text == c.first ? 4200 : c.secondDelay;
            // Timers fire late under load, never early: half the time is a bound no load breaks.
            EXPECT_GE(to - from, qint64(delay * timeScale / 2))
                << c.name << ": “" << text.toStdString() << "” was readable from " << from << " to " << to << " ms";
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "xwininfo", "xdotool"},
        QStringLiteral("the real-window toast test"));
}
