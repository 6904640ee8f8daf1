#include "WidgetWindow.h"

#include "WidgetPaper.h"
#include "WidgetView.h"
#include "WindowSystem.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Moves shorter than this are clicks.
constexpr int dragThreshold = 4;

} // namespace

WidgetWindow::WidgetWindow(WidgetView* view, WindowSystem* windows)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_view(view)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The sheet's rounded corners show what lies behind where a compositor draws it (and draws no
    // shadow of the whole window); elsewhere the window is cut to the sheet. Chosen once: the
    // native window's visual cannot change after it is made.
    const bool clearCorners = windows && windows->available() && windows->compositing() && !windows->shadowsEveryWindow();
    if (clearCorners)
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(view->accessibleName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    setFixedSize(view->size());
    if (!clearCorners)
        setMask(QRegion(WidgetPaper::outline(QRectF(rect())).toFillPolygon().toPolygon()));
    followPalette();
    // The hints must be on the native window before it is first mapped.
    winId();
    if (windows && windows->available()) {
        windows->setDeskWindow(windowHandle());
        windows->setLevel(windowHandle(), WindowSystem::Level::Desktop);
    }
    else if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnBottomHint, true);
    }
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressOffset = m_pressGlobal - pos();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging && (global - m_pressGlobal).manhattanLength() < dragThreshold)
        return;
    m_dragging = true;
    move(global - m_pressOffset);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT moved(pos());
        return;
    }
    m_view->click(m_view->mapFrom(this, event->position()));
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* remove = menu.addAction(QString::fromUtf8(removeText));
    if (menu.exec(event->globalPos()) == remove)
        Q_EMIT removeRequested();
}

void WidgetWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        followPalette();
    QWidget::changeEvent(event);
}

void WidgetWindow::followPalette()
{
    // The paper follows the desktop's light or dark scheme, as its palette shows it.
    m_view->setDark(palette().color(QPalette::Window).lightnessF() < 0.5);
}
