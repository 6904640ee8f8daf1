/*
 * Stacks the header above the canvas view and passes the selection count from the view's state to
 * the header.
 */
#include "Canvas/CanvasPane.h"

#include "Canvas/CanvasHeader.h"
#include "Canvas/CanvasView.h"

#include <QVBoxLayout>

CanvasPane::CanvasPane(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_header(new CanvasHeader(model, this))
    , m_view(new CanvasView(model, this))
{
    setWindowTitle(m_view->windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_view, 1);
    // Focus given to the pane goes on to the view, which handles the keys.
    setFocusProxy(m_view);
    CanvasState& state = m_view->state();
    connect(&state, &CanvasState::selectionChanged, m_header,
        [this, &state] { m_header->setSelectedCount(state.selection().size()); });
    // The signal reports only later changes, so the starting count is set here.
    m_header->setSelectedCount(state.selection().size());
}

QWidget* makeCanvasView(AppModel& model, QWidget* parent)
{
    return new CanvasPane(model, parent);
}
