#include "Canvas/CanvasView.h"

#include "Canvas/CanvasAccessible.h"
#include "Canvas/CanvasDraft.h"
#include "Canvas/CanvasEvents.h"
#include "Canvas/CanvasHeader.h"
#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "Model/NoteLockService.h"
#include "Store/ModelContext.h"
#include "UI/AccessibilityOptions.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

CanvasView::CanvasView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(std::make_unique<CanvasState>(model.prefs()))
    , m_background(*m_state, [this]() -> const QList<CanvasCard>& { return cards(); }, [this] { focusCanvas(); })
{
    CanvasAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hover shows a note's link handle.
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Canvas"));
    m_events = new CanvasEvents(*this, *m_state);
    setCardPress([this](const CanvasCard& card, QPointF at, Qt::KeyboardModifiers) { return m_items.press(card, at); });

    m_draft = new CanvasDraft(model, this);
    connect(m_state.get(), &CanvasState::draftChanged, this, &CanvasView::draftChanged);
    connect(m_draft, &CanvasDraft::closed, this, [this] { m_state->setDraft(std::nullopt); });
    connect(m_draft, &CanvasDraft::noteMade, this, [this](const QUuid& note) { m_state->setSelection({note}); });
    connect(m_draft->field(), &QLineEdit::textEdited, this, [this](const QString& title) {
        if (m_state->draft())
            m_state->setDraft(CanvasState::Draft{m_state->draft()->at, title});
    });

    // A quit hides nothing: the canvas goes away as it would when hidden.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &CanvasView::leave);

    m_zoomBar = new CanvasZoomBar(this);
    connect(m_zoomBar, &CanvasZoomBar::triggered, this, &CanvasView::zoom);
    m_zoomBar->setZoom(m_state->camera().zoom);
    connect(m_state.get(), &CanvasState::cameraChanged, this, [this] {
        m_zoomBar->setZoom(m_state->camera().zoom);
        if (m_draft->isOpen())
            m_draft->place(m_state->camera());
    });

    m_zoomSettled.setSingleShot(true);
    connect(&m_zoomSettled, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_shownZoom = m_state->camera().zoom;
    connect(m_state.get(), &CanvasState::cameraChanged, this, [this] {
        if (m_state->camera().zoom == m_shownZoom)
            return;
        m_shownZoom = m_state->camera().zoom;
        m_faces.zoomChanged();
        m_zoomSettled.start(CanvasFaceCache::settleMs + 10);
    });

    for (auto changed : {&CanvasState::cameraChanged, &CanvasState::selectionChanged, &CanvasState::movingChanged,
                         &CanvasState::boxChanged, &CanvasState::linkingChanged, &CanvasState::hoverChanged, &CanvasState::heightsChanged})
        connect(m_state.get(), changed, this, qOverload<>(&QWidget::update));

    // Anything stored may change a card's place, text or presence.
    connect(&model, &AppModel::notesChanged, this, &CanvasView::cardsChanged);
    connect(&model, &AppModel::stickiesChanged, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectChanged, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectInserted, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectRemoved, this, &CanvasView::cardsChanged);
    // The links come from the note index, which follows the desk's revision.
    connect(&model, &AppModel::deskRevisionChanged, this, &CanvasView::cardsChanged);
    connect(&NoteLockNotices::shared(), &NoteLockNotices::unlockedChanged, this, &CanvasView::cardsChanged);

    auto& access = AccessibilityOptions::shared();
    connect(&access, &AccessibilityOptions::changed, this, [this, &access] {
        m_state->reduceMotion = access.reduceMotion();
        update();
    });
}

CanvasView::~CanvasView()
{
    leave();
    // The filter goes before the state it writes.
    delete m_events;
}

const QList<CanvasCard>& CanvasView::cards() const
{
    if (m_cardsStale) {
        m_cards = CanvasLayout::cards(m_model, &m_snippets);
        QList<QUuid> ids;
        ids.reserve(m_cards.size());
        for (const CanvasCard& card : m_cards)
            ids.append(card.id);
        m_links = CanvasLinks::between(m_model, ids);
        m_cardsStale = false;
    }
    return m_cards;
}

const QList<CardLink>& CanvasView::links() const
{
    cards();
    return m_links;
}

void CanvasView::cardsChanged()
{
    m_cardsStale = true;
    update();
}

QRectF CanvasView::visibleRegion(double margin) const
{
    const QRectF area(QPointF(0, 0), m_state->size());
    return m_state->camera().toCanvas(area).adjusted(-margin, -margin, margin, margin);
}

QList<const CanvasCard*> CanvasView::liveCards() const
{
    const QList<CanvasCard>& all = cards();
    QList<const CanvasCard*> result;
    result.reserve(all.size());
    const bool everyCard = AccessibilityOptions::shared().screenReaderRunning();
    const QRectF region = visibleRegion(cullMargin);
    const auto& moving = m_state->moving();
    for (const CanvasCard& card : all) {
        if (everyCard || m_state->cardFrame(card).intersects(region) || m_state->selection().contains(card.id)
            || (moving && moving->ids.contains(card.id)))
            result.append(&card);
    }
    return result;
}

const CanvasCard* CanvasView::cardAt(QPointF viewPoint) const
{
    const QPointF point = m_state->camera().toCanvas(viewPoint);
    const QList<const CanvasCard*> live = liveCards();
    for (auto it = live.crbegin(); it != live.crend(); ++it) {
        if (m_state->cardFrame(**it).contains(point))
            return *it;
    }
    return nullptr;
}

const CanvasCard* CanvasView::handleAt(QPointF viewPoint) const
{
    const CanvasState& s = *m_state;
    if (s.moving() || (!s.hover() && !s.linking()))
        return nullptr;
    const QPointF point = s.camera().toCanvas(viewPoint);
    for (const CanvasCard* card : liveCards()) {
        if (marksOf(*card).handle && CanvasCardFace::hitsHandle(s.cardFrame(*card), point))
            return card;
    }
    return nullptr;
}

CardMarks CanvasView::marksOf(const CanvasCard& card) const
{
    const CanvasState& s = *m_state;
    const auto& linking = s.linking();
    CardMarks marks;
    marks.selected = s.selection().contains(card.id);
    marks.linkTarget = linking && CanvasLinks::isDropTarget({card.id, card.isNote, s.cardFrame(card)}, linking->from, linking->to);
    marks.handle = CanvasCardFace::showsHandle(card.isNote, s.moving().has_value(), s.hover() == card.id,
        linking && linking->from == card.id);
    return marks;
}

void CanvasView::focusCanvas()
{
    setFocus(Qt::OtherFocusReason);
}

void CanvasView::paintCard(
    QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks, Theme::Appearance appearance)
{
    CanvasCardFace::paintOverBackdrop(painter, card.face(), marks, frame.topLeft(), 1, appearance);
}

void CanvasView::paintBackdrop(QPainter& painter, const CardBackdrop& backdrop, QPointF topLeft, Theme::Appearance appearance)
{
    CanvasCardFace::paintBackdrop(painter, backdrop, topLeft, 1, appearance);
}

void CanvasView::measure(const QList<const CanvasCard*>& live)
{
    std::optional<UuidHash<double>> heights;
    for (const CanvasCard* card : live) {
        const auto measured = m_measured.constFind(card->id);
        // Compared field by field: making each card's face to compare costs a frame dearly.
        if (measured != m_measured.cend() && measured->isNote == card->isNote && measured->title == card->title
            && measured->snippet == card->snippet && measured->color == card->color)
            continue;
        const CardFace face = card->face();
        m_measured.insert(card->id, face);
        const qreal height = CanvasCardFace::height(face);
        const auto stored = m_state->heights().constFind(card->id);
        if (!CanvasCardFace::isNewHeight(stored == m_state->heights().cend() ? std::nullopt : std::optional<qreal>(*stored), height))
            continue;
        if (!heights)
            heights = m_state->heights();
        heights->insert(card->id, height);
    }
    if (heights)
        m_state->setHeights(*heights);
}

CanvasView::LinkLayer CanvasView::linkLayer() const
{
    LinkLayer layer{links(), {}, std::nullopt};
    const auto& linking = m_state->linking();
    if (layer.links.isEmpty() && !linking)
        return layer;
    // Centres only of the cards a link ends at.
    UuidSet ends;
    for (const auto& [source, target] : layer.links) {
        ends.insert(source);
        ends.insert(target);
    }
    if (linking)
        ends.insert(linking->from);
    QList<std::pair<QUuid, QRectF>> frames;
    for (const CanvasCard& card : cards()) {
        if (ends.contains(card.id))
            frames.append({card.id, m_state->cardFrame(card)});
    }
    const CanvasCamera& camera = m_state->camera();
    layer.centres = CanvasLinks::centres(frames, camera);
    if (linking) {
        if (const auto from = layer.centres.constFind(linking->from); from != layer.centres.cend())
            layer.live = LiveLink{*from, camera.toScreen(linking->to)};
    }
    return layer;
}

void CanvasView::paintScene(QPainter& screen, const QList<const CanvasCard*>& live, Theme::Appearance appearance)
{
    const CanvasCamera& camera = m_state->camera();
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    const QRectF area(QPointF(0, 0), size());
    // Cards kept alive beyond the edge cost nothing to paint.
    const double room = CanvasFaceCache::margin;
    const QRectF shown = camera.toCanvas(area).adjusted(-room, -room, room, room);
    QList<QUuid> ids;
    QList<CanvasFaceCache::Placed> faces;
    ids.reserve(live.size());
    faces.reserve(live.size());
    m_faces.beginFrame();
    for (const CanvasCard* card : live) {
        const QRectF frame = m_state->cardFrame(*card);
        if (!frame.intersects(shown))
            continue;
        ids.append(card->id);
        faces.append(m_faces.place(*card, frame, marksOf(*card), appearance, camera.zoom, camera.offset, ratio));
    }
    LinkLayer links = linkLayer();
    // The surface is opaque: whatever was there before is covered.
    const auto paint = [&](QPainter& painter, const QRegion& changed) {
        m_paper.paint(painter, area, size(), camera, appearance);
        if (!links.links.isEmpty() || links.live)
            CanvasLinks::paint(painter, links.links, links.centres, links.live, appearance);
        for (const CanvasFaceCache::Placed& face : faces) {
            if (changed.isEmpty() || changed.intersects(face.target.toAlignedRect()))
                CanvasFaceCache::paint(painter, face);
        }
    };

    Scene& scene = m_scene;
    // A pan changes every pixel of every frame, and with no face on screen the surface and links
    // cost less than copying a kept image: both are drawn straight to the screen. The scene is
    // kept again from the first frame at rest.
    const bool panning = scene.camera.zoom == camera.zoom && scene.camera.offset != camera.offset;
    if (ids.isEmpty() || panning) {
        paint(screen, {});
        scene = Scene{};
        scene.camera = camera;
        return;
    }
    bool whole = scene.image.size() != pixels || scene.image.devicePixelRatio() != ratio || scene.camera != camera
        || scene.appearance != appearance || scene.ids != ids || scene.links != links;
    // Where faces changed, a pixel more all round, for a stretched picture's edge. Past a few
    // hundred places (every face selected, or sharp again at the zoom before) the region costs
    // more than drawing the scene whole.
    constexpr int mostPlaces = 256;
    QRegion changed;
    if (!whole) {
        int places = 0;
        for (qsizetype i = 0; i < faces.size() && !whole; ++i) {
            if (faces[i] == scene.faces[i])
                continue;
            changed += faces[i].target.toAlignedRect().adjusted(-1, -1, 1, 1);
            changed += scene.faces[i].target.toAlignedRect().adjusted(-1, -1, 1, 1);
            whole = ++places > mostPlaces;
        }
    }
    if (whole) {
        changed = {};
        if (scene.image.size() != pixels) {
            scene.image = QImage(pixels, QImage::Format_RGB32);
            scene.image.setDevicePixelRatio(ratio);
        }
    }
    if (whole || !changed.isEmpty()) {
        QPainter painter(&scene.image);
        if (!whole)
            painter.setClipRegion(changed);
        paint(painter, changed);
    }
    scene.camera = camera;
    scene.appearance = appearance;
    scene.ids = std::move(ids);
    scene.faces = std::move(faces);
    scene.links = std::move(links);
    screen.drawImage(QPointF(0, 0), scene.image);
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QList<const CanvasCard*> live = liveCards();
    // Before the scene: a new height moves its card's face and links in this very frame.
    measure(live);
    QPainter painter(this);
    painter.setClipRect(event->rect(), Qt::IntersectClip);
    paintScene(painter, live, appearance);
    m_faces.keepOnly(live);
    if (m_faces.sharpening())
        m_zoomSettled.start(0);
    CanvasBackground::paintBox(painter, *m_state, appearance);
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool first = m_state->size() == QSizeF(0, 0);
    m_state->setSize(size());
    placeZoomBar();
    // Only the very first showing, before any camera was saved, opens fitted to the cards.
    if (first && !m_state->hasSavedCamera())
        m_state->zoomToFit(cards(), false);
}

void CanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_left = false;
    m_state->reduceMotion = AccessibilityOptions::shared().reduceMotion();
    focusCanvas();
}

void CanvasView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Drawn whole when shown again.
    m_scene = Scene{};
    leave();
}

void CanvasView::leave()
{
    if (m_left)
        return;
    m_left = true;
    // A title typed into the draft is kept when the user turns to something else (a folder in the
    // sidebar, another note), as a click elsewhere in the window would keep it.
    m_draft->commit();
    m_press.reset();
    m_state->cancelGestures();
    m_state->setHover(std::nullopt);
    m_state->saveCamera();
}

bool CanvasView::handlesKey(const QKeyEvent& event) const
{
    if (m_state->draft())
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return !m_state->selection().isEmpty();
    case Qt::Key_A:
        return (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    default:
        return false;
    }
}

bool CanvasView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (handleAt(help->pos()))
            QToolTip::showText(help->globalPos(), CanvasCardFace::handleToolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    // The canvas's own keys come before the menus' shortcuts; the others go on to them.
    if (event->type() == QEvent::ShortcutOverride && handlesKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (!handlesKey(*event)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        m_state->setSelection({});
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        // Hidden from the canvas, not deleted: the model shows the toast and keeps the undo step.
        const UuidSet& selected = m_state->selection();
        m_model.canvasOps().hideFromCanvas(QList<QUuid>(selected.cbegin(), selected.cend()));
        m_state->setSelection({});
        break;
    }
    case Qt::Key_A: {
        UuidSet all;
        for (const CanvasCard& card : cards())
            all.insert(card.id);
        m_state->setSelection(all);
        break;
    }
    default:
        // Space: held for panning, so it goes nowhere else.
        break;
    }
    event->accept();
}

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press whose release never came (a popup took the mouse) gives way to the new one.
    m_press.reset();
    const QPointF at = event->position();
    const CanvasCard* card = handleAt(at);
    if (!card)
        card = cardAt(at);
    if (card && m_cardPress)
        m_press = m_cardPress(*card, at, event->modifiers());
    if (!m_press)
        m_press = m_background.press(at);
    event->accept();
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double-clicks are told apart by the canvas's own tap bookkeeping; this is just a press.
    mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_press)
        m_press->moved(event->position(), event->modifiers());
    else if (!(event->buttons() & Qt::LeftButton))
        hoverAt(event->position());
    event->accept();
}

void CanvasView::hoverAt(QPointF viewPoint)
{
    // The handle reaches past the card's edge and keeps its card hovered.
    const CanvasCard* card = handleAt(viewPoint);
    if (!card)
        card = cardAt(viewPoint);
    m_state->setHover(card ? std::optional<QUuid>(card->id) : std::nullopt);
    // Hovering may just have shown the handle under the pointer.
    if (card && handleAt(viewPoint) == card)
        setCursor(Qt::PointingHandCursor);
    else if (card)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void CanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_press)
        m_state->setHover(std::nullopt);
}

void CanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    const CanvasCard* card = handleAt(event->pos());
    if (!card)
        card = cardAt(event->pos());
    if (!card) {
        event->ignore();
        return;
    }
    QMenu* menu = m_items.menu(*card, this);
    // The pointer may rest elsewhere once the menu has gone: the handle follows it then, not
    // only at its next move.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            const QPoint pointer = mapFromGlobal(QCursor::pos());
            if (!m_press && rect().contains(pointer) && isVisible())
                hoverAt(pointer);
            else if (!m_press)
                m_state->setHover(std::nullopt);
        });
    });
    menu->popup(event->globalPos());
    event->accept();
}

void CanvasView::draftChanged()
{
    const auto& draft = m_state->draft();
    if (!draft) {
        m_draft->close();
        return;
    }
    if (!m_draft->isOpen() || m_draft->at() != draft->at)
        m_draft->open(draft->at, m_state->camera());
}

void CanvasView::zoom(ZoomCommand command)
{
    if (command == ZoomCommand::zoomToFit) {
        m_state->zoomToFit(cards(), true);
        return;
    }
    const CanvasCamera next = CanvasZoom::stepped(m_state->camera(), command, m_state->size());
    m_state->setCamera(next.zoom, next.offset, true);
}

void CanvasView::placeZoomBar()
{
    m_zoomBar->adjustSize();
    const int inset = CanvasZoomBar::cornerInset;
    m_zoomBar->move(width() - m_zoomBar->width() - inset, height() - m_zoomBar->height() - inset);
    m_zoomBar->raise();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The handler may start another press of its own (a menu, a new field): take it out first.
    const std::unique_ptr<CanvasPress> press = std::move(m_press);
    press->released(event->position(), event->modifiers());
    // The pointer may have come to rest over another card while the button was down.
    hoverAt(event->position());
    event->accept();
}

