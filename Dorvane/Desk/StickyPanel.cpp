#include "Desk/StickyPanel.h"

#include "Desk/DeskController.h"
#include "Desk/DeskHooks.h"
#include "Model/AppModel.h"
#include "Store/Sticky.h"
#include "UI/DragBar.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/ResizeGrip.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double paperRadius = 13;
constexpr int barHeight = 26;
constexpr int gripSize = 14;
constexpr int gripInset = 2;

} // namespace

// The paper with its bar and title, standing in for the full sticky view.
class StickyPanel::Paper : public QWidget {
public:
    explicit Paper(StickyPanel& panel) : QWidget(&panel), m_panel(panel)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    bool present() const { return m_present; }

    void refresh()
    {
        Sticky* sticky = AppModel::shared().sticky(m_panel.id());
        if (!sticky) {
            m_title.clear();
            m_present = false;
        } else {
            m_present = true;
            m_title = AppModel::shared().displayTitle(*sticky);
            m_color = sticky->color();
            m_loose = !sticky->padUUID();
            m_collapsed = sticky->collapsed();
        }
        elide();
        if (m_panel.m_grip)
            m_panel.m_grip->setVisible(m_present && m_loose && !m_collapsed);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_present)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF paper = rect();
        // Outside the paper the window is translucent margin, drawn by the container's parent.
        const Theme::Appearance look = Theme::appearanceOf(this);
        const QPainterPath shape = Theme::continuousRoundedRect(paper, paperRadius);
        painter.fillPath(shape, paperColor(m_color).resolve(look));
        painter.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
        painter.drawPath(Theme::continuousRoundedRect(paper.adjusted(0.25, 0.25, -0.25, -0.25), paperRadius));
        painter.setFont(Theme::stickyTitleFont());
        painter.setPen(inkColor(m_color).resolve(look));
        painter.drawText(titleRect(), Qt::AlignVCenter | Qt::AlignLeft, m_elided);
    }

    void resizeEvent(QResizeEvent*) override
    {
        elide();
        if (m_panel.m_dragBar)
            m_panel.m_dragBar->setGeometry(0, 0, width(), barHeight);
        if (m_panel.m_grip)
            m_panel.m_grip->setGeometry(width() - gripSize - gripInset, height() - gripSize - gripInset, gripSize, gripSize);
    }

private:
    QRectF titleRect() const { return QRectF(12, 0, width() - 24, barHeight); }
    // Worked out when the title or the width changes, not at every paint.
    void elide()
    {
        m_elided = QFontMetrics(Theme::stickyTitleFont()).elidedText(m_title, Qt::ElideRight, int(titleRect().width()));
    }

    StickyPanel& m_panel;
    QString m_title;
    QString m_elided;
    PaperColor m_color = PaperColor::lemon;
    bool m_present = false;
    bool m_loose = true;
    bool m_collapsed = false;
};

StickyPanel::StickyPanel(const Sticky& sticky, const QRect& contentRect, DeskController* desk)
    : FloatingPanel(contentRect), m_id(sticky.uuid()), m_desk(desk)
{
    m_paper = new Paper(*this);
    m_dragBar = new DragBarView(m_paper);
    m_grip = new ResizeGripView(m_paper);
    m_grip->setTint(inkColor(sticky.color()).resolve(Theme::appearanceOf(this)));
    setContent(m_paper);
    setMinimumSize(minimumWindowSize);

    const QUuid id = m_id;
    DragBar bar;
    bar.onBegin = [this, id] {
        if (m_desk)
            m_desk->beginStickyDrag(id);
    };
    bar.onMove = [this, id](QPointF point) {
        if (m_desk)
            m_desk->stickyDragMoved(id, point);
    };
    bar.onEnd = [this, id](QPointF, bool moved) {
        if (m_desk)
            m_desk->endStickyDrag(id, moved);
    };
    bar.onDoubleClick = [id] {
        AppModel& model = AppModel::shared();
        if (Sticky* found = model.sticky(id))
            model.toggleCollapsed(*found);
    };
    bar.apply(*m_dragBar);

    ResizeGrip grip;
    grip.onBegin = [this, id] {
        stopFrameAnimation();
        setInLiveResize(true);
        if (m_desk)
            m_desk->setDragging(id);
    };
    grip.onEnd = [this, id] {
        setInLiveResize(false);
        if (m_desk)
            m_desk->stickyResizeEnded(id);
    };
    grip.apply(*m_grip);
    connect(&ui(), &PanelUI::liftedChanged, this, qOverload<>(&QWidget::update));

    setLevel(sticky.isFloat() ? Level::floating : desktopLevel);
    setAccessibilityLabel(QStringLiteral("Sticky: ") + AppModel::shared().displayTitle(sticky));
    m_paper->refresh();
}

void StickyPanel::stickyChanged()
{
    m_paper->refresh();
}

QRegion StickyPanel::paperRegion() const
{
    if (!container())
        return FloatingPanel::paperRegion();
    const QPainterPath shape = Theme::continuousRoundedRect(QRectF(container()->contentArea()), paperRadius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

void StickyPanel::paintEvent(QPaintEvent*)
{
    // The shadow lies in the margin, under the paper; a window cut to its paper has no margin.
    if (isMasked() || !container() || !m_paper->present())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StickyShadow{ui().lifted()}.paint(painter, QRectF(container()->contentArea()), paperRadius);
}

void StickyPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismissPanel();
        return;
    }
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::NoModifier && !capsLockOn(event)) {
        if (DeskHooks::shared().showCapture)
            DeskHooks::shared().showCapture();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}
