#include "Canvas/CanvasBackground.h"

#include "Canvas/CanvasState.h"

#include <QLineF>
#include <QPainter>

namespace {

// A click until the pointer has travelled the threshold, a drag from then on.
class BackgroundPress final : public CanvasPress {
public:
    BackgroundPress(CanvasBackground& background, QPointF start)
        : m_background(background)
        , m_start(start)
    {
    }

    void moved(QPointF at, Qt::KeyboardModifiers) override
    {
        if (!m_dragging && QLineF(m_start, at).length() < CanvasBackground::dragThreshold)
            return;
        m_dragging = true;
        m_background.dragChanged(m_start, at);
    }

    void released(QPointF at, Qt::KeyboardModifiers modifiers) override
    {
        if (m_dragging)
            m_background.dragEnded(m_start, at, modifiers);
        else
            m_background.tapped(at);
    }

private:
    CanvasBackground& m_background;
    QPointF m_start;
    bool m_dragging = false;
};

} // namespace

CanvasBackground::CanvasBackground(
    CanvasState& state, std::function<const QList<CanvasCard>&()> cards, std::function<void()> focus)
    : m_state(state)
    , m_cards(std::move(cards))
    , m_focus(std::move(focus))
{
}

std::unique_ptr<CanvasPress> CanvasBackground::press(QPointF at)
{
    return std::make_unique<BackgroundPress>(*this, at);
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
    if (m_state.box()) {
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
