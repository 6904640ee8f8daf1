// Desk windows under compositors that draw shadows of their own (xcompmgr -c, picom --shadow),
// and without a compositor: a sticky, a pad and the shortcuts card draw their own shadows, so their
// clear margins must show what lies behind them, not a dark box; without a compositor the card is
// cut to its rounded outline. The program runs on a private X server of its own (never the user's
// desktop) and reads the screen back.

#include "Desk/StickyPanel.h"
#include "Model/DeskOps.h"
// Before the controller's header, which names buttons without including them.
#include <QAbstractButton>
#include "RealDeskTest.h"
#include "Shell/OnboardingController.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "WidgetTestApp.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using RealDesk::hex;

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_DESK_SHADOWS_UNDER_XVFB";
// Set to a file's path, the program only saves a picture of the screen there: the test's own
// process cannot read its translucent windows back from the server.
const char* const grabMarker = "DORVANE_DESK_SHADOWS_GRAB_TO";

struct ShadowCase {
    const char* name;
    QString compositor; // empty: none
    QStringList arguments;
};

const ShadowCase shadowCases[] = {
    {"withoutCompositor", {}, {}},
    {"xcompmgrShadows", QStringLiteral("xcompmgr"), {QStringLiteral("-c")}},
    {"picomShadows", QStringLiteral("picom"),
     {QStringLiteral("--shadow"), QStringLiteral("--backend"), QStringLiteral("xrender"), QStringLiteral("--config"),
      QStringLiteral("/dev/null")}},
};

void PrintTo(const ShadowCase& shadowCase, std::ostream* out)
{
    *out << shadowCase.name;
}

int darkness(QRgb pixel)
{
    return 255 - qGray(pixel);
}

// The compositor, when the case has one, runs before any window is made, as on a user's desktop.
class DeskShadowsTest : public RealDeskTest, public ::testing::WithParamInterface<ShadowCase> {
public:
    static std::string paramName(const ::testing::TestParamInfo<ShadowCase>& info) { return info.param.name; }

protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone() || GetParam().compositor.isEmpty())
            return;
        if (const QString missing = RealDesk::missingTools({GetParam().compositor}); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        compositor.start(GetParam().compositor, GetParam().arguments);
        ASSERT_TRUE(compositor.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return windowSystem.compositing(); }, waitMs));
        FloatingPanel::refreshCompositing();
    }
    void TearDown() override
    {
        onboarding.reset();
        RealDeskTest::TearDown();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
        FloatingPanel::refreshCompositing();
    }

    // The screen as another client of the display sees it.
    QImage screenImage()
    {
        const QString path = folder.filePath(QStringLiteral("screen.png"));
        QFile::remove(path);
        QProcess grabber;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(grabMarker), path);
        grabber.setProcessEnvironment(environment);
        grabber.start(QCoreApplication::applicationFilePath(), {});
        if (!grabber.waitForFinished(20000))
            return {};
        return QImage(path);
    }

    QProcess compositor;
    std::unique_ptr<OnboardingController> onboarding;
};

TEST_P(DeskShadowsTest, clearMarginsShowTheDesktopNotACompositorShadow)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Sticky* sticky = addSticky(QRect(screen.left() + 200, screen.top() + 200, 236, 160), PaperColor::lemon,
                               QStringLiteral("Paper"));
    desk->syncPanels(false);
    auto* pad = model->context().insert(std::make_unique<Pad>(QStringLiteral("Errands")));
    pad->setFloat(true);
    for (int i = 0; i < 2; ++i) {
        Sticky* sheet = model->context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::mint));
        sheet->setPlainText(QStringLiteral("Sheet %1").arg(i));
        sheet->setPadUUID(pad->uuid());
        sheet->setPadOrder(i);
    }
    model->reload();
    model->deskOps().recordFrame(pad->uuid(), std::nullopt,
                       desk->toStored(QRect(QPoint(screen.left() + 200, screen.top() + 480),
                                            desk->padLayout(*pad).bounds.size().toSize())));
    desk->syncPanels(false);
    StickyPanel* stickyPanel = desk->stickyPanels().value(sticky->uuid());
    ASSERT_TRUE(stickyPanel);
    FloatingPanel* padPanel = desk->padPanels().value(pad->uuid());
    ASSERT_TRUE(padPanel);
    model->prefs().setValue(QStringLiteral("showHints"), true);
    onboarding = std::make_unique<OnboardingController>(*model, OnboardingController::Services{&screens, nullptr, {}, {}});
    onboarding->showShortcutsCard();
    FloatingPanel* card = onboarding->card();
    ASSERT_TRUE(card);
    for (QWidget* window : {static_cast<QWidget*>(stickyPanel), static_cast<QWidget*>(padPanel), static_cast<QWidget*>(card)})
        ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(hex(window->winId())); }, waitMs));

    // Far from every window: what the desktop shows.
    const QPoint bare(screen.left() + 20, screen.bottom() - 20);
    struct Probe {
        QString what;
        QRect paper;
        QRect window;
    };
    const auto probes = [&] {
        return QList<Probe>{{QStringLiteral("sticky"), stickyPanel->contentFrame(), stickyPanel->geometry()},
                            {QStringLiteral("pad"), padPanel->contentFrame(), padPanel->geometry()},
                            {QStringLiteral("shortcuts card"), card->contentFrame(), card->geometry()}};
    };
    // Around each paper, by the window's edges: only the window's own soft shadow may reach there,
    // faintly; a compositor's shadow of the whole window is a dark band. xcompmgr may shadow any
    // window whole: there every desk window is cut to its paper, with no margin to shadow.
    const auto marginPoints = [&](const Probe& probe) {
        const QRect around = probe.paper.adjusted(-24, -24, 24, 24) & screen;
        return QList<QPoint>{{around.left(), probe.paper.center().y()}, {probe.paper.center().x(), around.top()},
                             {around.right(), probe.paper.center().y()}};
    };
    // Every paper drawn and the compositor done with its first frames (a loaded machine keeps a
    // compositor's first frames waiting): the picture holds still with the margins clear.
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage before = screenImage();
            shot = screenImage();
            if (shot.isNull() || shot.size() != screen.size())
                return false;
            const QRgb desktop = shot.pixel(bare);
            const QList<Probe> drawn = probes();
            return shot == before && std::all_of(drawn.cbegin(), drawn.cend(), [&](const Probe& probe) {
                       if (shot.pixel(probe.paper.center()) == desktop)
                           return false;
                       const QList<QPoint> points = marginPoints(probe);
                       return std::all_of(points.cbegin(), points.cend(), [&](QPoint point) {
                           return darkness(shot.pixel(point)) <= darkness(desktop) + 24;
                       });
                   });
        },
        waitMs))
        << "still: " << (shot == screenImage()) << " desktop " << qGray(shot.pixel(bare)) << " sticky "
        << qGray(shot.pixel(probes().at(0).paper.center())) << " card " << qGray(shot.pixel(probes().at(1).paper.center()));
    ASSERT_FALSE(shot.isNull());
    const int desktop = darkness(shot.pixel(bare));
    for (const Probe& probe : probes()) {
        for (const QPoint& point : marginPoints(probe)) {
            EXPECT_LE(darkness(shot.pixel(point)), desktop + 24)
                << probe.what.toStdString() << " at " << point.x() << "," << point.y() << " window "
                << probe.window.x() << "," << probe.window.y() << " " << probe.window.width() << "x"
                << probe.window.height();
        }
    }
    const QString grab = QStringLiteral("grabs/desk-shadows-%1.png").arg(QString::fromLatin1(GetParam().name));
    QDir().mkpath(QStringLiteral("grabs"));
    shot.save(grab);
}

TEST_P(DeskShadowsTest, theShortcutsCardHasRoundCornersWhereItIsCutToItsOutline)
{
    model->prefs().setValue(QStringLiteral("showHints"), true);
    onboarding = std::make_unique<OnboardingController>(*model, OnboardingController::Services{&screens, nullptr, {}, {}});
    onboarding->showShortcutsCard();
    FloatingPanel* card = onboarding->card();
    ASSERT_TRUE(card);
    // The card opens 300 tall and then fits its rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(hex(card->winId())) && card->contentFrame().height() != 300; },
                                waitMs));
    if (!card->isMasked())
        GTEST_SKIP() << "translucent over this compositor: nothing is cut";
    const QRegion cut = card->windowHandle()->mask();
    const QRect paper = card->contentFrame().translated(-card->geometry().topLeft());
    ASSERT_TRUE(cut.contains(paper.center()));
    for (const QPoint& corner : {paper.topLeft() + QPoint(2, 2), paper.topRight() + QPoint(-2, 2),
                                 paper.bottomLeft() + QPoint(2, -2), paper.bottomRight() - QPoint(2, 2)})
        EXPECT_FALSE(cut.contains(corner)) << corner.x() << "," << corner.y();
}

INSTANTIATE_TEST_SUITE_P(Compositors, DeskShadowsTest, ::testing::ValuesIn(shadowCases), DeskShadowsTest::paramName);

} // namespace

int main(int argc, char** argv)
{
    if (const QString path = qEnvironmentVariable(grabMarker); !path.isEmpty()) {
        QGuiApplication app(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(path) ? 0 : 1;
    }
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xprop", "xwininfo"},
                                       QStringLiteral("the real-window shadow test"));
}
