/*
 * Holds what the canvas shows and which gesture is under way, and announces writes with a signal
 * for the field concerned. Camera writes after loading, from a pan, a zoom or a step of a glide,
 * meet in one function that signals a change and restarts the delayed save. A glide must be
 * stopped before another camera is set, or its next step would overwrite that camera. A move in
 * progress is held as an offset, added to a card's origin when its frame is asked for.
 */
#include "Canvas/CanvasState.h"

#include "StoreJson.h"

#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLineF>
#include <QStyleHints>
#include <QVariantAnimation>

namespace {

// Equal writes of these fields store without a signal.
template <typename Value>
void storeQuietlyWhenEqual(Value& field, const Value& value, CanvasState* state, void (CanvasState::*changed)())
{
    if (field == value)
        return;
    // The field is stored before the signal goes out, so a slot that reads the state sees the new
    // value.
    field = value;
    Q_EMIT(state->*changed)();
}

// Gesture fields signal on every write: a gesture ends by writing none.
template <typename Value>
void storeAndSignal(Value& field, const Value& value, CanvasState* state, void (CanvasState::*changed)())
{
    field = value;
    Q_EMIT(state->*changed)();
}

// Counts from the first call, not from a time of day, so only the difference between two readings
// means anything.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

// The camera is loaded straight into its field, so opening a canvas neither signals a change nor
// schedules a save.
CanvasState::CanvasState(Prefs& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_camera(loadCamera(prefs))
    , m_clock(monotonicMs)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(cameraSaveDelayMs);
    // The timer belongs to the state, so a state that goes away takes its pending save with it.
    connect(&m_saveTimer, &QTimer::timeout, this, &CanvasState::saveCamera);
}

CanvasState::~CanvasState() = default;

void CanvasState::setCamera(const CanvasCamera& camera)
{
    stopAnimation();
    writeCamera(camera);
}

void CanvasState::writeCamera(const CanvasCamera& camera)
{
    storeQuietlyWhenEqual(m_camera, camera, this, &CanvasState::cameraChanged);
    // Also an unchanged camera restarts the wait: the save follows the last write of a burst.
    scheduleCameraSave();
}

void CanvasState::setCamera(double zoom, QPointF offset, bool animated)
{
    CanvasCamera target;
    target.zoom = zoom;
    target.offset = offset;
    if (!animated || reduceMotion) {
        setCamera(target);
        return;
    }
    stopAnimation();
    // Taken after the stop, so a glide that replaces another sets out from wherever the first had
    // got to.
    const CanvasCamera from = m_camera;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(cameraAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // Ease-out.
    m_animation->setEasingCurve(Theme::timingCurve(0, 0, 0.58, 1));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& value) {
        const double t = value.toDouble();
        CanvasCamera step;
        step.zoom = from.zoom + (target.zoom - from.zoom) * t;
        step.offset = from.offset + (target.offset - from.offset) * t;
        // Steps use writeCamera because setCamera would stop the very glide that is calling. Going
        // from zoom 1 to 2, t = 0.25 writes 1.25; the end writes the target itself, free of
        // rounding.
        writeCamera(t >= 1 ? target : step);
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CanvasState::stopAnimation()
{
    if (!m_animation)
        return;
    QVariantAnimation* running = std::exchange(m_animation, nullptr);
    // Disconnecting before the stop keeps the old glide from writing the camera again. The stop
    // then also disposes of it, since it was started with DeleteWhenStopped.
    running->disconnect(this);
    running->stop();
}

void CanvasState::setSize(QSizeF size)
{
    storeQuietlyWhenEqual(m_size, size, this, &CanvasState::sizeChanged);
}

void CanvasState::setSelection(const UuidSet& selection)
{
    storeQuietlyWhenEqual(m_selection, selection, this, &CanvasState::selectionChanged);
}

void CanvasState::setMoving(const std::optional<Moving>& moving)
{
    storeAndSignal(m_moving, moving, this, &CanvasState::movingChanged);
}

void CanvasState::setBox(const std::optional<Box>& box)
{
    storeAndSignal(m_box, box, this, &CanvasState::boxChanged);
}

void CanvasState::setLinking(const std::optional<Linking>& linking)
{
    storeAndSignal(m_linking, linking, this, &CanvasState::linkingChanged);
}

void CanvasState::setDraft(const std::optional<Draft>& draft)
{
    storeAndSignal(m_draft, draft, this, &CanvasState::draftChanged);
}

void CanvasState::setHover(const std::optional<QUuid>& hover)
{
    storeQuietlyWhenEqual(m_hover, hover, this, &CanvasState::hoverChanged);
}

void CanvasState::setHeights(const UuidHash<double>& heights)
{
    storeQuietlyWhenEqual(m_heights, heights, this, &CanvasState::heightsChanged);
}

CanvasCamera CanvasState::loadCamera(const Prefs& prefs)
{
    const QVariant stored = prefs.value(cameraKey);
    const QByteArray text = stored.toByteArray();
    if (stored.isValid() && StoreJson::numbersAreStrict(text)) {
        // Text that does not parse gives a document whose object is empty, so the camera's own
        // decoder decides that case too.
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        if (const auto camera = CanvasCamera::fromJson(doc.object()))
            return *camera;
    }
    return {};
}

bool CanvasState::hasSavedCamera() const
{
    return m_prefs.isStored(cameraKey);
}

void CanvasState::saveCamera()
{
    if (!m_camera.isUsable())
        return;
    m_prefs.setValue(cameraKey, QJsonDocument(m_camera.toJson()).toJson(QJsonDocument::Compact));
    Q_EMIT cameraSaved();
}

void CanvasState::scheduleCameraSave()
{
    // Starting a running timer begins its wait again: writes at 0, 100 and 300 ms lead to one save
    // at 700 ms.
    m_saveTimer.start();
}

QRectF CanvasState::cardFrame(const CanvasCard& card) const
{
    QPointF origin = card.origin;
    // The card itself is left as it was: an origin of (100, 50) moved by (20, -10) gives a frame
    // at (120, 40).
    if (m_moving && m_moving->ids.contains(card.id))
        origin += QPointF(m_moving->by.width(), m_moving->by.height());
    return {origin, QSizeF(CanvasLayout::cardWidth, m_heights.value(card.id, CanvasLayout::unmeasuredHeight))};
}

void CanvasState::zoomToFit(const QList<CanvasCard>& cards, bool animated)
{
    QList<QRectF> frames;
    frames.reserve(cards.size());
    for (const CanvasCard& card : cards)
        frames.append(cardFrame(card));
    // The area's size must be set before this call, as the view does on its first resize. Cards
    // not yet measured count with the placeholder height.
    const CanvasCamera fitted = CanvasCamera::fitting(frames, m_size, 40);
    setCamera(fitted.zoom, fitted.offset, animated);
}

bool CanvasState::isDoubleTap(const std::optional<QUuid>& id, QPointF pt)
{
    const qint64 now = m_clock();
    const int interval = m_doubleClickInterval.value_or(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool sameTarget = id == m_lastTap.id;
    // The background has no id and neither does an empty last tap, so the targets match on a first
    // background click; the missing time is what stops it from counting as a double. The limit is
    // strict: with 400 ms, a tap at 1000 pairs with one at 1399 but not at 1400.
    const bool quick = m_lastTap.at && now - *m_lastTap.at < interval;
    const bool near = QLineF(pt, m_lastTap.pt).length() < doubleTapDistance;
    if (sameTarget && quick && near) {
        // A third quick click starts a new pair.
        m_lastTap = Tap();
        return true;
    }
    // A tap that completes nothing becomes the first half of the next pair, so clicking A, then B
    // twice quickly, is a double-click on B.
    m_lastTap = Tap{id, now, pt};
    return false;
}

void CanvasState::cancelGestures()
{
    setMoving(std::nullopt);
    setBox(std::nullopt);
    setLinking(std::nullopt);
    // The camera stays where the pan brought it; only the starting point is dropped.
    panFrom.reset();
    spaceDown = false;
}

bool CanvasState::panIfArmed(QPointF translation)
{
    // A pan already begun goes on after the space bar is released, until panFrom is cleared.
    if (!spaceDown && !panFrom)
        return false;
    if (!panFrom)
        panFrom = m_camera;
    // The translation is the whole way since the drag began, not the last step: (10, 0) and then
    // (25, 0) leave the canvas 25 from its start, not 35.
    setCamera(panFrom->panned(QSizeF(translation.x(), translation.y())));
    return true;
}
