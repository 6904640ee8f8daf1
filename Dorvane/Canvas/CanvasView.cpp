#include "Canvas/CanvasView.h"

#include "Canvas/CanvasEvents.h"
#include "Model/AppModel.h"
#include "Model/NoteLockService.h"
#include "Store/ModelContext.h"
#include "UI/AccessibilityOptions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

CanvasView::CanvasView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(std::make_unique<CanvasState>(model.prefs()))
    , m_background(*m_state, [this]() -> const QList<CanvasCard>& { return cards(); }, [this] { focusCanvas(); })
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Canvas"));
    m_events = new CanvasEvents(*this, *m_state);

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
                         &CanvasState::boxChanged, &CanvasState::linkingChanged, &CanvasState::draftChanged,
                         &CanvasState::hoverChanged, &CanvasState::heightsChanged})
        connect(m_state.get(), changed, this, qOverload<>(&QWidget::update));

    // Anything stored may change a card's place, text or presence.
    connect(&model, &AppModel::notesChanged, this, &CanvasView::cardsChanged);
    connect(&model, &AppModel::stickiesChanged, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectChanged, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectInserted, this, &CanvasView::cardsChanged);
    connect(&model.context(), &ModelContext::objectRemoved, this, &CanvasView::cardsChanged);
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
        m_cards = CanvasLayout::cards(m_model);
        m_cardsStale = false;
    }
    return m_cards;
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

void CanvasView::focusCanvas()
{
    setFocus(Qt::OtherFocusReason);
}

void CanvasView::paintCard(
    QPainter& painter, const CanvasCard& card, const QRectF& frame, bool selected, Theme::Appearance appearance)
{
    static const QFont titleFont = Theme::systemFont(12.5, QFont::DemiBold);
    static const QFont snippetFont = Theme::systemFont(12.5);
    const QColor paper = card.color ? swatchColor(*card.color) : Theme::surface().resolve(appearance);
    const QColor ink = card.color ? inkColor(*card.color).resolve(Theme::Appearance::light)
                                  : Theme::text().resolve(appearance);

    const QPainterPath outline = Theme::continuousRoundedRect(frame, 12);
    painter.setPen(QPen(QColor(0, 0, 0, 26), 0.5));
    painter.setBrush(paper);
    painter.drawPath(outline);
    if (selected) {
        painter.setPen(QPen(Theme::accent().resolve(appearance), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Theme::continuousRoundedRect(frame.adjusted(-2, -2, 2, 2), 15));
    }

    const QRectF text = frame.adjusted(12, 10, -12, -10);
    painter.setPen(ink);
    painter.setFont(titleFont);
    const QFontMetricsF titleMetrics(titleFont);
    const qreal titleHeight = titleMetrics.height();
    painter.drawText(QRectF(text.topLeft(), QSizeF(text.width(), titleHeight)), Qt::AlignLeft | Qt::TextSingleLine,
        titleMetrics.elidedText(card.title, Qt::ElideRight, text.width()));
    QColor faded = ink;
    faded.setAlphaF(ink.alphaF() * 0.8);
    painter.setPen(faded);
    painter.setFont(snippetFont);
    painter.drawText(text.adjusted(0, titleHeight + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        card.snippet);
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    painter.fillRect(event->rect(), Theme::surface().resolve(appearance));

    const CanvasCamera& camera = m_state->camera();
    // Cards kept alive beyond the edge cost nothing to paint.
    const double room = CanvasFaceCache::margin;
    const QRectF exposed = camera.toCanvas(QRectF(event->rect())).adjusted(-room, -room, room, room);
    const QList<const CanvasCard*> live = liveCards();
    m_faces.beginFrame();
    for (const CanvasCard* card : live) {
        const QRectF frame = m_state->cardFrame(*card);
        if (frame.intersects(exposed))
            m_faces.draw(painter, *card, frame, m_state->selection().contains(card->id), appearance, camera.zoom,
                camera.offset);
    }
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
    leave();
}

void CanvasView::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_press.reset();
    m_state->cancelGestures();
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
        m_model.hideFromCanvas(QList<QUuid>(selected.cbegin(), selected.cend()));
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
    if (const CanvasCard* card = cardAt(at); card && m_cardPress)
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
    event->accept();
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
    event->accept();
}

QWidget* makeCanvasView(AppModel& model, QWidget* parent)
{
    return new CanvasView(model, parent);
}
