/*
 * Turns a press on empty canvas into a box selection, a pan or a tap. The view feeds moves and the
 * release to a ThresholdPress, which picks drag or tap and calls back into CanvasBackground. Box,
 * pan, draft and selection all live in the shared CanvasState, and paintBox() draws from there.
 */
#include "Canvas/CanvasBackground.h"

#include "Canvas/CanvasState.h"

#include <QLineF>
#include <QPainter>

ThresholdPress::ThresholdPress(QPointF start, double threshold, Drag dragged, Drag dragEnded, Tap tapped)
    : m_start(start)
    , m_threshold(threshold)
    , m_dragged(std::move(dragged))
    , m_dragEnded(std::move(dragEnded))
    , m_tapped(std::move(tapped))
{
}

void ThresholdPress::moved(QPointF at, Qt::KeyboardModifiers modifiers)
{
    // Once dragging, the distance no longer counts. With a threshold of 3, a move of 2.9 is
    // ignored, one of 3 starts the drag, and going back to the start keeps it a drag.
    if (!m_dragging && QLineF(m_start, at).length() < m_threshold)
        return;
    m_dragging = true;
    m_dragged(m_start, at, modifiers);
}

void ThresholdPress::released(QPointF at, Qt::KeyboardModifiers modifiers)
{
    // Only earlier moves decide: a release far away without one is still a tap.
    if (m_dragging)
        m_dragEnded(m_start, at, modifiers);
    else
        m_tapped(at, modifiers);
}

CanvasBackground::CanvasBackground(
    CanvasState& state, std::function<const QList<CanvasCard>&()> cards, std::function<void()> focus)
    : m_state(state)
    , m_cards(std::move(cards))
    , m_focus(std::move(focus))
{
}

std::unique_ptr<CanvasPress> CanvasBackground::press(QPointF at)
{
    // The callbacks hold this background, so it must outlive the press.
    return std::make_unique<ThresholdPress>(
        at, dragThreshold, [this](QPointF start, QPointF to, Qt::KeyboardModifiers) { dragChanged(start, to); },
        [this](QPointF start, QPointF to, Qt::KeyboardModifiers modifiers) { dragEnded(start, to, modifiers); },
        [this](QPointF to, Qt::KeyboardModifiers) { tapped(to); });
}

void CanvasBackground::dragChanged(QPointF start, QPointF location)
{
    // A pan, once started, goes on until the drag ends, also after the space bar is let go.
    if (m_state.panIfArmed(location - start))
        return;
    m_state.setBox(CanvasState::Box{start, location});
}

void CanvasBackground::dragEnded(QPointF start, QPointF location, Qt::KeyboardModifiers modifiers)
{
    // A pan sets no box, so it ends without touching selection or focus.
    if (m_state.box()) {
        // Card frames are in canvas coordinates, so the box is converted to match. Normalizing
        // allows drags up or to the left.
        const QRectF box = m_state.camera().toCanvas(QRectF(start, location).normalized());
        QList<std::pair<QUuid, QRectF>> frames;
        const QList<CanvasCard>& cards = m_cards();
        frames.reserve(cards.size());
        for (const CanvasCard& card : cards)
            frames.append({card.id, m_state.cardFrame(card)});
        const QList<QUuid> boxed = CanvasCamera::hits(frames, box);
        UuidSet selection(boxed.cbegin(), boxed.cend());
        // Read at release: pressing them only at the start of the drag does not add.
        if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))
            selection.unite(m_state.selection());
        m_state.setSelection(selection);
        m_focus();
    }
    // Both are cleared whichever kind of drag it was, so the next one starts fresh.
    m_state.setBox(std::nullopt);
    m_state.panFrom.reset();
}

void CanvasBackground::tapped(QPointF location)
{
    m_focus();
    if (m_state.isDoubleTap(std::nullopt, location))
        m_state.setDraft(CanvasState::Draft{m_state.camera().toCanvas(location), QString()});
    else
        m_state.setDraft(std::nullopt);
    m_state.setSelection({});
}

void CanvasBackground::paintBox(QPainter& painter, const CanvasState& state, Theme::Appearance appearance)
{
    if (!state.box())
        return;
    const QRectF rect = QRectF(state.box()->from, state.box()->to).normalized();
    const QColor accent = Theme::accent().resolve(appearance);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, Theme::withAlpha(accent, 0.08));
    // A 1-point border inside the edge.
    QPen border(Theme::withAlpha(accent, 0.6), 1);
    border.setJoinStyle(Qt::MiterJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}
