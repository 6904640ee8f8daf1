/*
 * Checks how a sticky's window state turns into a scale, a turn, a slide and an opacity, and how
 * these play over time. The table feeds effectTarget with fixed inputs and so settles which state
 * wins; the matrix and spring tests check the arithmetic by itself. The remaining tests change a
 * PanelUI or the shaking flag and poll a live StickyEffects until it comes to rest, so they need a
 * running event loop. Reduce motion is a setting shared by the whole process, which the fixture
 * switches off again after each test.
 */
#include "UI/PanelUI.h"
#include "Desk/StickyEffects.h"
#include "UI/AccessibilityOptions.h"
#include "WidgetTestApp.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fields left out of `in` and `out` keep their defaults, so a row names only what differs from a
// sticky at rest.
struct LookCase {
    const char* name;
    EffectInputs in;
    EffectTransform out;
};

class EffectLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(EffectLook, followsTheWindowState)
{
    EXPECT_EQ(effectTarget(GetParam().in), GetParam().out) << GetParam().name;
}

// Each property has its own order of precedence. In the row where a lift meets an entrance and a
// pulse, the scale is the lift's 1.02 and not 0.86 or 1.06, yet the opacity is still the
// entrance's 0.4. Reduce motion takes away the lift's turn but keeps its scale.
INSTANTIATE_TEST_SUITE_P(Table, EffectLook,
    ::testing::Values(
        LookCase{"rest", {}, {}},
        LookCase{"lifted", {.lifted = true}, {.scale = 1.02, .rotation = -0.6}},
        LookCase{"lifted under reduce motion", {.lifted = true, .reduceMotion = true}, {.scale = 1.02}},
        LookCase{"lifted wins over entering and the pulse", {.lifted = true, .entering = true, .pulseScale = 1.06},
            {.scale = 1.02, .rotation = -0.6, .opacity = 0.4}},
        LookCase{"entering", {.entering = true}, {.scale = 0.86, .opacity = 0.4}},
        LookCase{"pulse", {.pulseScale = 1.03}, {.scale = 1.03}},
        LookCase{"a set tilt replaces the lifted one", {.lifted = true, .tilt = 4}, {.scale = 1.02, .rotation = 4}},
        LookCase{"peeling wins over entering for opacity", {.entering = true, .peeling = true},
            {.scale = 0.86, .peelRotation = 18, .offset = QPointF(40, 140), .opacity = 0}},
        LookCase{"shake", {.shakeX = -6}, {.offset = QPointF(-6, 0)}}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces become
        // underscores. Two rows must not end up with the same name.
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(EffectTransform, turnsAboutTheCentreThenTheTopLeftCornerThenSlides)
{
    // The centre is (136, 86). Doubling the distance from it to the top left corner gives 136 -
    // 200 = -64 and 86 - 50 = -14.
    const QRectF paper(36, 36, 200, 100);
    EffectTransform scaled{.scale = 2};
    EXPECT_EQ(scaled.matrix(paper).map(paper.center()), paper.center());
    EXPECT_EQ(scaled.matrix(paper).map(paper.topLeft()), QPointF(-64, -14));

    // The slide comes after the turn and is not turned with it. The top right corner (236, 36)
    // swings to (36, 236) about the top left one, then moves by (40, 140) to (76, 376).
    EffectTransform peeled{.peelRotation = 90, .offset = QPointF(40, 140)};
    const QPointF corner = peeled.matrix(paper).map(paper.topLeft());
    EXPECT_NEAR(corner.x(), 76, 1e-9) << "the top-left corner only slides";
    EXPECT_NEAR(corner.y(), 176, 1e-9);
    const QPointF right = peeled.matrix(paper).map(paper.topRight());
    EXPECT_NEAR(right.x(), 76, 1e-9) << "clockwise on screen: the top edge turns downward";
    EXPECT_NEAR(right.y(), 376, 1e-9);
}

TEST(StickyEffects, theSpringSettlesAtOneAndOvershootsOnTheWay)
{
    EXPECT_EQ(StickyEffects::spring(0), 0);
    double peak = 0;
    // Samples the curve every 5 milliseconds, since the highest point lies somewhere between start
    // and rest.
    for (int ms = 0; ms <= StickyEffects::enterSettleMs; ms += 5)
        peak = std::max(peak, StickyEffects::spring(ms / 1000.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_NEAR(StickyEffects::spring(StickyEffects::enterSettleMs / 1000.0), 1, 0.01);
}

class StickyEffectsPlay : public ::testing::Test {
protected:
    ~StickyEffectsPlay() override { AccessibilityOptions::shared().setReduceMotion(false); }
    PanelUI ui;
};

TEST_F(StickyEffectsPlay, aLiftAnimatesEvenUnderReduceMotionButPulsesAndShakesDoNot)
{
    AccessibilityOptions::shared().setReduceMotion(true);
    // Made before the lift, so that it is there to hear the change in `ui`.
    StickyEffects effects(ui);
    ui.setLifted(true);
    EXPECT_TRUE(effects.active());
    EXPECT_LT(effects.current().scale, 1.02) << "not there at once";
    // An exact comparison works because the animation ends on the target value itself and not
    // merely near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return effects.current().scale == 1.02; }, 2000));
    EXPECT_EQ(effects.current().rotation, 0);
    ui.setLifted(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !effects.active(); }, 2000));

    ui.setPulse(ui.pulse() + 1);
    effects.setShaking(true);
    EXPECT_FALSE(effects.active());
    EXPECT_TRUE(effects.current().isIdentity());
}

TEST_F(StickyEffectsPlay, anEntranceSpringsInWithoutAWarning)
{
    // A message handler is a plain function pointer, so its lambda can capture nothing and the
    // list has to be static. It is cleared because it outlives a single run of the test.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    StickyEffects effects(ui);
    ui.setEntering(true);
    const bool active = effects.active();
    // The previous handler is put back before any check, so a failing one cannot leave this
    // handler installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(active);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StickyEffectsPlay, aPulseSwellsAndReturnsAndALiftHoldsItsOwnScale)
{
    StickyEffects effects(ui);
    // The pulse is a counter: a new value plays it once, which is why the later step sets 2.
    ui.setPulse(1);
    EXPECT_TRUE(effects.active());
    double peak = 1;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The peak is gathered inside the polled condition, the only place that sees the values
        // between start and rest.
        peak = std::max(peak, effects.current().scale);
        return !effects.active();
    }, 2000));
    EXPECT_GT(peak, 1.03);
    EXPECT_TRUE(effects.current().isIdentity());

    ui.setLifted(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return effects.current().scale == 1.02; }, 2000));
    ui.setPulse(2);
    // Samples for about 200 milliseconds, so a pulse that leaked into the lifted scale would show
    // while it plays.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(20);
        EXPECT_EQ(effects.current().scale, 1.02) << "lifted wins over the pulse";
    }
}

TEST_F(StickyEffectsPlay, aShakeSwingsBothWaysAndComesToRest)
{
    StickyEffects effects(ui);
    effects.setShaking(true);
    double left = 0;
    double right = 0;
    // The shake ends by itself although the flag is still true. Clearing the flag afterwards must
    // not start another movement.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        left = std::min(left, effects.current().offset.x());
        right = std::max(right, effects.current().offset.x());
        return !effects.active();
    }, 2000));
    EXPECT_LT(left, -3);
    EXPECT_GT(right, 3);
    EXPECT_TRUE(effects.current().isIdentity());
    effects.setShaking(false);
    EXPECT_FALSE(effects.active()) << "stopping to shake does not move the sticky";
}

} // namespace
