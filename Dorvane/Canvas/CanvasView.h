#pragma once

#include "Canvas/CanvasBackground.h"
#include "Canvas/CanvasCardItem.h"
#include "Canvas/CanvasFaceCache.h"
#include "Canvas/CanvasLinks.h"
#include "Canvas/CanvasLayout.h"
#include "Canvas/CanvasState.h"
#include "Canvas/CanvasZoom.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class AppModel;
class CanvasDraft;
class CanvasEvents;
class CanvasZoomBar;

// The canvas: every note and non-sketch sticky as a card on a zoomable, pannable plane. One widget
// paints every card (no widget per card), so large canvases pan and zoom smoothly; only the cards
// near the visible area are drawn and hit. It keeps no content of its own: the cards come from the
// app model, rebuilt whenever the model changes, and only the camera is the canvas's, kept in the
// settings. Layers from back to front: the surface, the dot grid, the links, the cards, the
// selection box; the draft's title field and the zoom bar are child widgets above them.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    // Unselected cards farther than this from the visible area are neither drawn nor hit.
    static constexpr double cullMargin = 240;

    explicit CanvasView(AppModel& model, QWidget* parent = nullptr);
    ~CanvasView() override;

    AppModel& model() const { return m_model; }
    CanvasState& state() { return *m_state; }
    const CanvasState& state() const { return *m_state; }

    // Every card, in card-list order: all notes, then all stickies.
    const QList<CanvasCard>& cards() const;
    // The cards that are drawn and hit, in card-list order: those within the margin of the
    // visible area, plus the selected and moving ones; all of them while a screen reader runs.
    QList<const CanvasCard*> liveCards() const;
    // The frontmost live card under a view point.
    const CanvasCard* cardAt(QPointF viewPoint) const;
    // The live card whose link handle is shown and under a view point.
    const CanvasCard* handleAt(QPointF viewPoint) const;
    // How a card is marked now: selected, the drop target of a link drag, its link handle shown.
    CardMarks marksOf(const CanvasCard& card) const;
    // The links among all cards, derived again once the model changes.
    const QList<CardLink>& links() const;

    CanvasDraft& draft() const { return *m_draft; }
    CanvasCardItem& items() { return m_items; }
    CanvasZoomBar& zoomBar() const { return *m_zoomBar; }

    // Some faces are still drawn stretched from another zoom; the frames that follow sharpen them.
    bool facesSharpening() const { return m_faces.sharpening(); }

    // Gives the canvas keyboard focus.
    void focusCanvas();

    // What a left press on a card does: the card interactions hand back the press's handler.
    // Without one (or when it answers null) the press acts as one on empty canvas.
    using CardPress = std::function<std::unique_ptr<CanvasPress>(const CanvasCard& card, QPointF at, Qt::KeyboardModifiers)>;
    void setCardPress(CardPress press) { m_cardPress = std::move(press); }

    // Draws one card's face at its natural size over its backdrop, its frame in the painter's
    // coordinates (canvas points); the view keeps what it draws as a picture per card and zoom.
    static void paintCard(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks,
                          Theme::Appearance appearance);
    static void paintBackdrop(QPainter& painter, const CardBackdrop& backdrop, QPointF topLeft, Theme::Appearance appearance);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Whether the canvas handles this key now (never while a draft is open).
    bool handlesKey(const QKeyEvent& event) const;
    void cardsChanged();
    // Stores the heights of live faces whose measure changed by more than half a point.
    void measure(const QList<const CanvasCard*>& live);
    // The card under a pointer that is not pressed, its cursor and the handle's tooltip.
    void hoverAt(QPointF viewPoint);
    // What the links show: every link, the centres of the cards they join, the live link.
    struct LinkLayer {
        QList<CardLink> links;
        UuidHash<QPointF> centres;
        std::optional<LiveLink> live;
        bool operator==(const LinkLayer&) const = default;
    };
    LinkLayer linkLayer() const;
    // Draws the surface, links and live cards on `screen`: through the kept scene, brought up to
    // date whole or only where faces changed, or directly when no face shows.
    void paintScene(QPainter& screen, const QList<const CanvasCard*>& live, Theme::Appearance appearance);
    // The draft field follows the state's draft; the draft's end closes it in the state.
    void draftChanged();
    void zoom(ZoomCommand command);
    void placeZoomBar();
    // The visible area in canvas coordinates, grown by `margin`.
    QRectF visibleRegion(double margin) const;
    void leave();

    AppModel& m_model;
    std::unique_ptr<CanvasState> m_state;
    CanvasBackground m_background;
    CanvasEvents* m_events = nullptr;
    CanvasCardItem m_items{*this};
    CardPress m_cardPress;
    CanvasDraft* m_draft = nullptr;
    CanvasZoomBar* m_zoomBar = nullptr;
    std::unique_ptr<CanvasPress> m_press;
    CanvasFaceCache m_faces{&CanvasView::paintCard, &CanvasView::paintBackdrop};
    CanvasCardFace::DotPaper m_paper;
    // The surface, the links and the faces as last drawn, under the selection box. A frame in
    // which only some faces changed (drawn sharp after a zoom, selected, hovered, edited) draws
    // their places again and copies the rest: copying thousands of pictures one by one took
    // most of such a frame.
    struct Scene {
        QImage image;
        CanvasCamera camera;
        Theme::Appearance appearance = Theme::Appearance::light;
        QList<QUuid> ids;
        QList<CanvasFaceCache::Placed> faces;
        LinkLayer links;
    };
    Scene m_scene;
    double m_shownZoom = 0;
    // Draws the faces sharp again once the zoom rests, and goes on while some are left.
    QTimer m_zoomSettled;
    mutable QList<CanvasCard> m_cards;
    mutable CanvasLayout::Snippets m_snippets;
    mutable QList<CardLink> m_links;
    mutable bool m_cardsStale = true;
    // The face each height was measured from.
    UuidHash<CardFace> m_measured;
    bool m_left = false;
};

// The maker the app hands to the notes window: the canvas with its header (CanvasPane).
QWidget* makeCanvasView(AppModel& model, QWidget* parent);
