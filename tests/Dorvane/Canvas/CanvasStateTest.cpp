/*
 * Checks how CanvasState loads, changes and saves the canvas camera, and how it tracks taps,
 * drafts, boxes and card moves. Some tests build a bare state over the preferences; others show a
 * whole CanvasView, because fitting on first layout and saving on hide need the view. Camera
 * writes reach the preferences after a delay, so tests either wait for the save signal or trigger
 * an immediate save. Tap tests replace the clock to make their timings exact.
 */
#include "Identifier.h"
#include "CanvasHarness.h"

#include "Canvas/CanvasState.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace {

TEST_F(CanvasHarness, undecodableStoredCamerasReadAsTheDefaultAndAreNotFitted)
{
    // With a card this far out, a fit would have to move the camera, so the default camera seen at
    // the end proves that no fit took place.
    addNote(QStringLiteral("Far"), QPointF(3000, 3000));
    // Numbers JSON allows in every form, between keys in any order and spacing.
    model.prefs().setValue(CanvasState::cameraKey, QByteArray(R"({ "offset" : [-1.5E2, 0.25e+1], "zoom": 0.5 })"));
    EXPECT_EQ(CanvasState(model.prefs()).camera(), CanvasCamera(0.5, QPointF(-150, 2.5)));
    // Numbers Qt's reader would take but JSON does not.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"zoom":0,"offset":[10,10]})"),
                                  QByteArray(R"({"zoom":-2,"offset":[10,10]})"), QByteArray(R"({"zoom": .5, "offset": [0, 0]})"),
                                  QByteArray(R"({"zoom":1.,"offset":[0,0]})"), QByteArray(R"({"zoom":+1,"offset":[0,0]})"),
                                  QByteArray(R"({"zoom":01,"offset":[0,0]})"), QByteArray(R"({"zoom":1})")}) {
        model.prefs().setValue(CanvasState::cameraKey, bad);
        // A new state is built for each value, so that every camera checked comes from the stored
        // bytes and not from an earlier iteration.
        CanvasState state(model.prefs());
        EXPECT_EQ(state.camera(), CanvasCamera()) << bad.constData();
        // A stored value counts as saved even when it cannot be decoded, and this is what holds
        // back the fit on first layout.
        EXPECT_TRUE(state.hasSavedCamera());
    }
    // The first layout does not fit, since something is stored; the bad data stays until a save.
    CanvasView& canvas = show();
    EXPECT_EQ(canvas.state().camera(), CanvasCamera());
    // The value left is the last of the loop: valid JSON, but without an offset. Neither loading
    // nor showing overwrites it with the default.
    EXPECT_EQ(model.prefs().value(CanvasState::cameraKey).toByteArray(), R"({"zoom":1})");
}

TEST_F(CanvasHarness, aStoredCameraIsRestoredUnclampedAndNothingStoredFitsTheCards)
{
    // Zoom 4 lies beyond the 2.5 at which zoom steps stop, so a clamp on loading would show here.
    storeCamera(4, QPointF(-10, 20));
    EXPECT_EQ(CanvasState(model.prefs()).camera().zoom, 4);

    // With the key still present, show() would restore the stored camera instead of fitting the
    // two cards.
    model.prefs().remove(CanvasState::cameraKey);
    addNote(QStringLiteral("A"), QPointF(0, 0));
    addNote(QStringLiteral("B"), QPointF(2000, 1000));
    CanvasView& canvas = show();
    const CanvasCamera fitted = canvas.state().camera();
    EXPECT_GE(fitted.zoom, 0.25);
    EXPECT_LT(fitted.zoom, 1);
    // Both cards inside the area less 40 points of padding.
    const QPointF first = fitted.toScreen(QPointF(0, 0));
    // The far corner is B's origin plus the unmeasured card size of 190 by 90. Width decides the
    // zoom: 720 / 2190 is about 0.33, less than 520 / 1090 at about 0.48. The bounds of 39.9 leave
    // room for rounding.
    const QPointF last = fitted.toScreen(QPointF(2190, 1090));
    EXPECT_GE(first.x(), 39.9);
    EXPECT_LE(last.x(), 800 - 39.9);
    EXPECT_GE(first.y(), 39.9);
    EXPECT_LE(last.y(), 600 - 39.9);
}

TEST_F(CanvasHarness, aBurstOfCameraWritesIsSavedOnceAfterTheLast)
{
    CanvasState state(model.prefs());
    QSignalSpy saves(&state, &CanvasState::cameraSaved);
    for (int i = 1; i <= 50; ++i)
        state.setCamera(state.camera().panned(QSizeF(2, 1)));
    // The loop never returns to the event loop, so no delayed save can have run yet. The camera
    // itself is already current, since each pan builds on the one before: 50 times (2, 1) gives
    // (100, 50).
    EXPECT_EQ(saves.count(), 0);
    ASSERT_TRUE(saves.wait(5000));
    // Waits on past the first save, so that a second one from the same burst would be counted.
    QTest::qWait(CanvasState::cameraSaveDelayMs * 2);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(CanvasState::loadCamera(model.prefs()), CanvasCamera(1, QPointF(100, 50)));

    // A camera that cannot be encoded leaves the stored one.
    CanvasCamera broken;
    // JSON has no form for NaN, so encoding must fail, and the failed save must not erase or
    // replace the good value.
    broken.offset = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
    state.setCamera(broken);
    state.saveCamera();
    EXPECT_EQ(CanvasState::loadCamera(model.prefs()), CanvasCamera(1, QPointF(100, 50)));
}

TEST_F(CanvasHarness, hidingTheCanvasSavesTheCameraAtOnceAndEndsTheGestures)
{
    CanvasView& canvas = show();
    canvas.state().setCamera(CanvasCamera(2, QPointF(5, 6)));
    canvas.state().setBox(CanvasState::Box{{1, 1}, {9, 9}});
    canvas.state().panFrom = CanvasCamera();
    // The checks follow without any wait, so hiding has to save and clear synchronously; a save
    // left to the timer would come too late.
    window->hide();
    EXPECT_FALSE(canvas.state().box());
    EXPECT_FALSE(canvas.state().panFrom);
    EXPECT_EQ(CanvasState::loadCamera(model.prefs()), CanvasCamera(2, QPointF(5, 6)));
}

// However the canvas goes away, it keeps what the user was doing: the camera of the last moment
// and a titled draft as a note.
struct GoingAway {
    const char* name;
    // Receives the top-level window, not the canvas, as the canvas has to notice by itself that it
    // is going away.
    std::function<void(QWidget&)> leave;
};

class CanvasGoingAway : public CanvasHarness, public ::testing::WithParamInterface<GoingAway> {};

TEST_P(CanvasGoingAway, savesTheCameraAndMakesTheDraftsNote)
{
    CanvasView& canvas = show();
    canvas.state().setDraft(CanvasState::Draft{QPointF(120, 80), QString()});
    QLineEdit* field = canvas.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClicks(field, QStringLiteral("Plan"));
    // Less than the save's wait before the canvas goes.
    canvas.state().setCamera(CanvasCamera(2, QPointF(5, 6)));
    // The quit case only emits the application's signal. The process and its preferences live on,
    // so the results can still be read.
    GetParam().leave(*window);
    EXPECT_EQ(CanvasState::loadCamera(model.prefs()), CanvasCamera(2, QPointF(5, 6)));
    QStringList titles;
    for (const Note* note : model.notes())
        titles << note->title();
    EXPECT_TRUE(titles.contains(QStringLiteral("Plan"))) << titles.join(u',').toStdString();
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, CanvasGoingAway,
    ::testing::Values(GoingAway{"hidden", [](QWidget& window) { window.hide(); }},
        GoingAway{"quit", [](QWidget&) { QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the double-tap table. The two lists run in parallel: doubles[i] is the answer
// expected for taps[i], so they must have equal length.
struct TapCase {
    const char* name;
    struct Tap {
        std::optional<int> card; // index into the ids; none for the background
        QPointF at;
        qint64 ms;
    };
    QList<Tap> taps;
    QList<bool> doubles;
};

// The limits are 5 points of distance, included, and 400 ms, excluded: (3, 4) away is exactly 5
// and counts, 399 ms counts and 400 does not. Both taps must hit the same card or both the
// background. A recognised pair is used up, so a third quick tap starts a new pair and only a
// fourth completes it.
const TapCase tapCases[] = {
    {"fivePointsApartIsADoubleClick", {{{}, {100, 100}, 0}, {{}, {103, 104}, 100}}, {false, true}},
    {"sixPointsApartIsNot", {{{}, {100, 100}, 0}, {{}, {106, 100}, 100}}, {false, false}},
    {"slowerThanTheIntervalIsNot", {{{}, {100, 100}, 0}, {{}, {100, 100}, 400}}, {false, false}},
    {"justInsideTheInterval", {{{}, {100, 100}, 0}, {{}, {100, 100}, 399}}, {false, true}},
    {"cardThenBackgroundNever", {{0, {100, 100}, 0}, {{}, {100, 100}, 50}}, {false, false}},
    {"twoCardsNever", {{0, {100, 100}, 0}, {1, {100, 100}, 50}}, {false, false}},
    {"sameCardIs", {{0, {100, 100}, 0}, {0, {101, 100}, 50}}, {false, true}},
    {"threeQuickClicksGiveOne", {{{}, {100, 100}, 0}, {{}, {100, 100}, 50}, {{}, {100, 100}, 100}},
     {false, true, false}},
    {"fourQuickClicksGiveTwo",
     {{{}, {100, 100}, 0}, {{}, {100, 100}, 50}, {{}, {100, 100}, 100}, {{}, {100, 100}, 150}},
     {false, true, false, true}},
};

class CanvasDoubleTap : public ::testing::TestWithParam<TapCase> {};

TEST_P(CanvasDoubleTap, followsTheTable)
{
    QTemporaryDir folder;
    Prefs prefs(folder.filePath(QStringLiteral("prefs.ini")));
    CanvasState state(prefs);
    qint64 now = 0;
    // The clock reads the local variable by reference, so assigning to it below moves the state's
    // time without waiting.
    state.setClock([&] { return now; });
    state.setDoubleClickInterval(400);
    const QUuid cards[] = {newIdentifier(), newIdentifier()};
    const TapCase& c = GetParam();
    for (qsizetype i = 0; i < c.taps.size(); ++i) {
        const auto& tap = c.taps[i];
        now = 10'000 + tap.ms;
        const std::optional<QUuid> id = tap.card ? std::optional(cards[*tap.card]) : std::nullopt;
        EXPECT_EQ(state.isDoubleTap(id, tap.at), c.doubles[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasDoubleTap, ::testing::ValuesIn(tapCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasHarness, cardFramesFollowAMoveAndTheMeasuredHeight)
{
    CanvasState state(model.prefs());
    CanvasCard card;
    card.id = newIdentifier();
    card.origin = QPointF(10, 20);
    EXPECT_EQ(state.cardFrame(card), QRectF(10, 20, 190, 90));
    // The measured height replaces the default of 90; the width stays 190.
    state.setHeights({{card.id, 130}});
    state.setMoving(CanvasState::Moving{{card.id}, QSizeF(30, -10)});
    EXPECT_EQ(state.cardFrame(card), QRectF(40, 10, 190, 130));
    // Cancelling drops the move's offset, so the frame returns to the card's own origin, but the
    // measured height is no gesture and stays.
    state.cancelGestures();
    EXPECT_EQ(state.cardFrame(card), QRectF(10, 20, 190, 130));
}

TEST_F(CanvasHarness, fittingNeverMagnifiesAndNeverGoesBelowAQuarter)
{
    CanvasState state(model.prefs());
    state.setSize(QSizeF(1600, 1000));
    CanvasCard small;
    small.origin = QPointF(500, 500);
    state.zoomToFit({small}, false);
    EXPECT_EQ(state.camera().zoom, 1);
    // The card's centre, (500 + 95, 500 + 45), lands in the middle of the 1600 by 1000 area.
    EXPECT_EQ(state.camera().toScreen(QPointF(595, 545)), QPointF(800, 500));

    CanvasCard far = small;
    far.origin = QPointF(100000, 0);
    state.zoomToFit({small, far}, false);
    // The cards span 99690 points across, which would need a zoom near 0.015, so the lower limit
    // applies.
    EXPECT_EQ(state.camera().zoom, 0.25);

    // Without a valid size there is nothing to fit into, and the camera goes back to the default
    // instead of keeping the 0.25 from before.
    state.setSize(QSizeF());
    state.zoomToFit({small}, false);
    EXPECT_EQ(state.camera(), CanvasCamera());
}

TEST_F(CanvasHarness, animatedCameraChangesGlideUnlessMotionIsReduced)
{
    CanvasState state(model.prefs());
    state.reduceMotion = true;
    state.setCamera(2, QPointF(10, 10), true);
    EXPECT_EQ(state.camera(), CanvasCamera(2, QPointF(10, 10)));

    state.reduceMotion = false;
    QSignalSpy steps(&state, &CanvasState::cameraChanged);
    state.setCamera(1, QPointF(0, 0), true);
    // An animated change leaves the camera where it was until the event loop runs; more than one
    // signal by the end shows there were steps between.
    EXPECT_EQ(state.camera().zoom, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.camera() == CanvasCamera(1, QPointF(0, 0)); }, 5000));
    EXPECT_GT(steps.count(), 1);
}

TEST_F(CanvasHarness, equalWritesOfObservedValuesDoNotSignalButGestureWritesAlwaysDo)
{
    CanvasState state(model.prefs());
    QSignalSpy camera(&state, &CanvasState::cameraChanged);
    QSignalSpy selection(&state, &CanvasState::selectionChanged);
    QSignalSpy box(&state, &CanvasState::boxChanged);
    state.setCamera(state.camera());
    state.setSelection({});
    state.setBox(std::nullopt);
    state.setBox(std::nullopt);
    EXPECT_EQ(camera.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    // Both writes repeat the empty box that was already there, yet each one signals, unlike the
    // camera and selection writes.
    EXPECT_EQ(box.count(), 2);
}

} // namespace
