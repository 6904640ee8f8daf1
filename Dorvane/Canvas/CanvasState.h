#pragma once

#include "UuidKey.h"
#include "Canvas/CanvasLayout.h"
#include "CanvasCamera.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Prefs;
class QVariantAnimation;

// What one canvas view shows and is doing: the camera, the area's size, the selection, the gesture
// in progress, hover and measured heights, plus bookkeeping that never redraws. Every layer reads
// and writes it. Each observed field has its own change signal; a write of an equal camera, size,
// selection, hover or heights stores without a signal, a write of a gesture field always signals.
// The camera is kept in the settings as JSON, saved 0.4 s after the last change. Main thread only.
class CanvasState : public QObject {
    Q_OBJECT
public:
    static inline const QString cameraKey = QStringLiteral("canvas.camera");
    static constexpr int cameraSaveDelayMs = 400;
    static constexpr int cameraAnimationMs = 220;
    // Two clicks closer than this (in view points) can make a double-click.
    static constexpr double doubleTapDistance = 6;

    // Cards being dragged; each is drawn and hit at its origin + by (canvas points).
    struct Moving {
        UuidSet ids;
        QSizeF by;
        bool operator==(const Moving&) const = default;
    };
    // A rubber band in view coordinates: where the drag began and where the pointer is.
    struct Box {
        QPointF from;
        QPointF to;
        bool operator==(const Box&) const = default;
    };
    // A link dragged out of a card to a point in canvas coordinates.
    struct Linking {
        QUuid from;
        QPointF to;
        bool operator==(const Linking&) const = default;
    };
    // A new note waiting for its title at a point in canvas coordinates.
    struct Draft {
        QPointF at;
        QString title;
        bool operator==(const Draft&) const = default;
    };
    // The last tap that did not complete a double-click; none for the background.
    struct Tap {
        std::optional<QUuid> id;
        // Milliseconds on the state's clock; none is the distant past.
        std::optional<qint64> at;
        QPointF pt;
    };

    // Reads the camera from the settings at once.
    explicit CanvasState(Prefs& prefs, QObject* parent = nullptr);
    ~CanvasState() override;

    // ---- Observed ----
    const CanvasCamera& camera() const { return m_camera; }
    // Stores the camera as given (no clamping), stops a camera animation and schedules the save.
    void setCamera(const CanvasCamera& camera);
    // The zoom bar's and fitting's way: glides over 0.22 s unless animated is false or motion is reduced.
    void setCamera(double zoom, QPointF offset, bool animated);

    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);

    const UuidSet& selection() const { return m_selection; }
    void setSelection(const UuidSet& selection);

    const std::optional<Moving>& moving() const { return m_moving; }
    void setMoving(const std::optional<Moving>& moving);
    const std::optional<Box>& box() const { return m_box; }
    void setBox(const std::optional<Box>& box);
    const std::optional<Linking>& linking() const { return m_linking; }
    void setLinking(const std::optional<Linking>& linking);
    const std::optional<Draft>& draft() const { return m_draft; }
    void setDraft(const std::optional<Draft>& draft);

    const std::optional<QUuid>& hover() const { return m_hover; }
    void setHover(const std::optional<QUuid>& hover);
    const UuidHash<double>& heights() const { return m_heights; }
    void setHeights(const UuidHash<double>& heights);

    // ---- Bookkeeping, never redrawn ----
    // The camera when the current pan began.
    std::optional<CanvasCamera> panFrom;
    // The space bar is held outside text editing.
    bool spaceDown = false;
    // Camera glides jump instead.
    bool reduceMotion = false;
    const Tap& lastTap() const { return m_lastTap; }

    // ---- Camera storage ----
    // The stored camera, or zoom 1 at (0, 0) when nothing usable is stored.
    static CanvasCamera loadCamera(const Prefs& prefs);
    // Whether anything is stored, decodable or not.
    bool hasSavedCamera() const;
    // Stores the camera now; a camera that cannot be encoded leaves the stored one.
    void saveCamera();
    // (Re)starts the delayed save.
    void scheduleCameraSave();

    // ---- Operations ----
    // Where the card is now in canvas coordinates, following a move in progress.
    QRectF cardFrame(const CanvasCard& card) const;
    // Fits the camera to the cards with 40 points of padding, never beyond zoom 1.
    void zoomToFit(const QList<CanvasCard>& cards, bool animated);
    // Records a tap (no id for the background, pt in view coordinates) and answers whether it
    // completes a double-click: same target, within the double-click interval, less than 6 apart.
    bool isDoubleTap(const std::optional<QUuid>& id, QPointF pt);
    // Ends a move, a box selection, a link drag and a pan, and forgets the space bar.
    void cancelGestures();
    // A drag pans instead of doing its own work while the space bar is held or a pan is under way:
    // the canvas follows the pointer one to one from the camera at the pan's start. False when
    // the drag is not a pan.
    bool panIfArmed(QPointF translation);

    // Tests fix the clock (monotonic milliseconds) and the double-click interval.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setDoubleClickInterval(std::optional<int> ms) { m_doubleClickInterval = ms; }

Q_SIGNALS:
    void cameraChanged();
    void sizeChanged();
    void selectionChanged();
    void movingChanged();
    void boxChanged();
    void linkingChanged();
    void draftChanged();
    void hoverChanged();
    void heightsChanged();
    // The camera was written to the settings.
    void cameraSaved();

private:
    void writeCamera(const CanvasCamera& camera);
    void stopAnimation();

    Prefs& m_prefs;
    CanvasCamera m_camera;
    QSizeF m_size{0, 0};
    UuidSet m_selection;
    std::optional<Moving> m_moving;
    std::optional<Box> m_box;
    std::optional<Linking> m_linking;
    std::optional<Draft> m_draft;
    std::optional<QUuid> m_hover;
    UuidHash<double> m_heights;
    Tap m_lastTap;
    QTimer m_saveTimer;
    // The glide deletes itself when it ends.
    QPointer<QVariantAnimation> m_animation;
    std::function<qint64()> m_clock;
    std::optional<int> m_doubleClickInterval;
};
