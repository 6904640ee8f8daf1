/*
 * Builds a sticky's paper from stacked child widgets and keeps it in step with the model.
 * StickyPaper holds the sticky's identifier, and deskRevisionChanged runs refresh(), which reads
 * the sticky, swaps body and footer if needed, rewires the grip, lays the children out and
 * repaints. The paper paints the background itself, while the overlay adds edges and ring above
 * the body. Resize drags go the other way, from the grip's handlers to the window and desk or into
 * the sticky. StickyView wraps a loose paper and shows or hides it when its own refresh() is
 * called.
 */
#include "UI/StickyView.h"

#include "UI/DeskWindows.h"
#include "UI/FloatingPanel.h"
#include "UI/PanelUI.h"
#include "UI/ResizeGrip.h"
#include "UI/StickyBar.h"
#include "UI/StickyDecor.h"
#include "UI/StickyMenus.h"
#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "Store/Pad.h"
#include "UI/StickyBodyHost.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int gripSize = 14;
constexpr int gripPadding = 2;
constexpr int bodyInset = 10;

// Stands in for the bodies until they are registered: the sticky's text, rows or title.
class PlaceholderBody : public QWidget {
public:
    PlaceholderBody(AppModel& model, const QUuid& id, QWidget* parent)
        : QWidget(parent), m_model(model), m_id(id)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Clicks fall through to the paper, so its context menu works over the text as well.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up on each paint, so edits need no rebuild and a sticky that is gone paints
        // nothing.
        const Sticky* sticky = m_model.sticky(m_id);
        if (!sticky)
            return;
        QString text;
        switch (sticky->kind()) {
        case StickyKind::text:
            text = sticky->plainText();
            break;
        case StickyKind::list: {
            QStringList lines;
            for (const CheckItem& row : sticky->items())
                lines << (row.done ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + row.text;
            text = lines.join(QLatin1Char('\n'));
            break;
        }
        case StickyKind::draw:
        case StickyKind::linked:
            text = m_model.displayTitle(*sticky);
            break;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(Theme::stickyFont());
        painter.setPen(inkColor(sticky->color()).resolve(Theme::appearanceOf(this)));
        painter.drawText(rect().adjusted(bodyInset, 2, -bodyInset, -bodyInset), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
    }

private:
    AppModel& m_model;
    QUuid m_id;
};

} // namespace

// What lies over the content: the edges, the contrast border and the ringing edge. Never takes clicks.
class StickyPaper::Overlay : public QWidget {
public:
    explicit Overlay(StickyPaper& paper) : QWidget(&paper), m_paper(paper)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    void setRing(const std::optional<QColor>& ring) { m_ring = ring; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance look = Theme::appearanceOf(this);
        const QRectF paper(rect());
        StickyDecor::paintEdge(painter, paper, look);
        StickyDecor::paintContrastBorder(painter, paper, m_paper.color(), look);
        if (m_ring)
            StickyDecor::paintRing(painter, paper, *m_ring);
    }

private:
    StickyPaper& m_paper;
    std::optional<QColor> m_ring;
};

StickyPaper::StickyPaper(AppModel& model, const QUuid& stickyID, PanelUI& ui, bool inPad, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model), m_ui(ui), m_inPad(inPad)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_bar = new StickyBar(model, stickyID, ui, inPad, this);
    // The overlay and grip must exist before the first refresh(), which stacks the body under the
    // one and tints the other.
    m_overlay = new Overlay(*this);
    m_grip = new ResizeGripView(this);
    // m_gripKind starts as none, so a first refresh() that also finds none skips wireGrip() and
    // would leave the grip visible.
    m_grip->hide();
    connect(&m_model, &AppModel::deskRevisionChanged, this, &StickyPaper::refresh);
    refresh();
}

// Collapsing counts only for a loose sticky; in a pad the spread state alone decides, and a pad
// that can't be found gives none.
StickyPaper::Grip StickyPaper::gripFor(AppModel& model, const Sticky& sticky, bool inPad)
{
    if (!inPad)
        return sticky.collapsed() ? Grip::none : Grip::window;
    const Pad* pad = model.pad(sticky.padUUID());
    return pad && pad->spread() ? Grip::sheet : Grip::none;
}

// A sticky that is gone leaves the last state in place. The colour is read first because
// background and overlay paint from it, and the body is rebuilt before layoutChildren() so that
// new parts get their geometry.
void StickyPaper::refresh()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    AppModel& model = m_model;
    m_color = sticky->color();
    m_collapsed = sticky->collapsed();
    const bool ringing = StickyDecor::isRinging(*sticky);
    const Theme::Appearance look = Theme::appearanceOf(this);
    m_overlay->setRing(ringing ? std::optional<QColor>(StickyDecor::ringColor(*sticky).resolve(look)) : std::nullopt);
    setAccessibleName(title(m_color) + QStringLiteral(" sticky, ") + model.displayTitle(*sticky));
    rebuildBody(*sticky);
    const Grip grip = gripFor(m_model, *sticky, m_inPad);
    if (grip != m_gripKind)
        wireGrip(grip);
    // Set after wireGrip(), which clears sheetSize, and on each refresh because the size can
    // change while the grip kind does not.
    if (grip == Grip::sheet)
        m_grip->sheetSize = sticky->size();
    m_grip->setTint(inkColor(m_color).resolve(look));
    m_bar->refresh();
    layoutChildren();
    update();
    m_overlay->update();
    if (m_body)
        m_body->update();
    // Emitted last, so a slot finds the paper fully updated, and only on a change.
    if (ringing != m_ringing) {
        m_ringing = ringing;
        Q_EMIT ringingChanged(ringing);
    }
}

// Giving a text sticky a plan day turns the key from (text, false) into (text, true) and rebuilds;
// editing its text does not. A body deleted elsewhere leads to a rebuild too, as its QPointer is
// then null.
void StickyPaper::rebuildBody(const Sticky& sticky)
{
    const std::pair<StickyKind, bool> key{sticky.kind(), sticky.planDay().has_value()};
    if (m_bodyKey == key && m_body)
        return;
    m_bodyKey = key;
    // Deleting clears both QPointers, which the placeholder check and the loop below rely on.
    delete m_body;
    delete m_footer;
    if (StickyBodyFactory* factory = StickyBodyFactory::shared()) {
        m_body = factory->createBody(m_id, m_ui, this);
        m_footer = factory->createFooter(m_id, this);
    }
    // A kind without a body of its own yet.
    if (!m_body)
        m_body = new PlaceholderBody(m_model, m_id, this);
    for (QWidget* part : {m_body.data(), m_footer.data()}) {
        if (part) {
            // New children are created on top, where they would cover the overlay, and stay hidden
            // in a visible parent until shown.
            part->stackUnder(m_overlay);
            part->show();
        }
    }
}

void StickyPaper::wireGrip(Grip grip)
{
    m_gripKind = grip;
    m_grip->setVisible(grip != Grip::none);
    ResizeGrip handlers;
    const QUuid id = m_id;
    if (grip == Grip::window) {
        handlers.onBegin = [this, id] {
            // The window is looked up at each drag, and one that is no FloatingPanel is skipped.
            // onEnd switches off the live-resize state set here, so the two must stay paired.
            if (auto* panel = qobject_cast<FloatingPanel*>(window())) {
                panel->stopFrameAnimation();
                panel->setInLiveResize(true);
            }
            if (DeskWindows* desk = DeskWindows::of(m_model))
                desk->setDragging(id);
        };
        handlers.onEnd = [this, id] {
            if (auto* panel = qobject_cast<FloatingPanel*>(window()))
                panel->setInLiveResize(false);
            if (DeskWindows* desk = DeskWindows::of(m_model))
                desk->stickyResizeEnded(id);
        };
    } else if (grip == Grip::sheet) {
        // A sheet's new size goes into the sticky itself, which is found by identifier again
        // because it may vanish during the drag.
        handlers.onSize = [this, id](QSizeF size) {
            AppModel& model = m_model;
            if (Sticky* sticky = model.sticky(id))
                model.stickyOps().resizeSticky(*sticky, size.width(), size.height());
        };
    }
    handlers.apply(*m_grip);
    m_grip->onSize = handlers.onSize;
    m_grip->sheetSize.reset();
}

void StickyPaper::layoutChildren()
{
    const int w = width();
    const int h = height();
    m_bar->setGeometry(0, 0, w, StickyBar::height);
    const bool showsBody = !(m_collapsed && !m_inPad);
    int footerHeight = 0;
    if (m_footer) {
        m_footer->setVisible(showsBody);
        footerHeight = m_footer->hasHeightForWidth() ? m_footer->heightForWidth(w) : m_footer->sizeHint().height();
        // An invalid size hint is -1, which must not reach the geometry.
        footerHeight = std::max(0, footerHeight);
        m_footer->setGeometry(0, h - footerHeight, w, footerHeight);
    }
    if (m_body) {
        m_body->setVisible(showsBody);
        m_body->setGeometry(0, StickyBar::height, w, std::max(0, h - StickyBar::height - footerHeight));
    }
    m_overlay->setGeometry(rect());
    m_grip->setGeometry(w - gripSize - gripPadding, h - gripSize - gripPadding, gripSize, gripSize);
    // Raising repaints the raised widget even when it already is on top, and the overlay covers
    // the whole paper: the two are raised only when something came above them.
    QList<QWidget*> top;
    const QObjectList& parts = children();
    // children() runs from bottom to top, so walking it backwards and prepending yields the two
    // topmost widgets in stacking order. The grip belongs last, above the overlay.
    for (auto part = parts.rbegin(); part != parts.rend() && top.size() < 2; ++part) {
        if ((*part)->isWidgetType())
            top.prepend(static_cast<QWidget*>(*part));
    }
    if (top != QList<QWidget*>{m_overlay, m_grip}) {
        m_overlay->raise();
        m_grip->raise();
    }
}

void StickyPaper::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

bool StickyPaper::event(QEvent* event)
{
    // The footer's chips wrapped onto another row, or it came or went: the body gives it room.
    if (event->type() == QEvent::LayoutRequest)
        layoutChildren();
    return QWidget::event(event);
}

void StickyPaper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StickyDecor::paintPaper(painter, QRectF(rect()), m_color, Theme::appearanceOf(this));
}

void StickyPaper::contextMenuEvent(QContextMenuEvent* event)
{
    Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    QMenu* menu = stickyContextMenu(m_model, *sticky, this);
    // popup() returns at once, so the menu deletes itself on closing instead of being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

StickyView::StickyView(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent)
    : QWidget(parent), m_model(model), m_id(stickyID)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The paper has just read its sticky.
    m_paper = new StickyPaper(m_model, stickyID, ui, false, this);
    showPresence();
}

void StickyView::showPresence()
{
    const Sticky* sticky = m_model.sticky(m_id);
    // An archived or deleted sticky counts as absent even if the model still returns it. The paper
    // is only hidden, so it can come back on a later refresh().
    m_present = sticky && !sticky->archived() && !sticky->isDeleted();
    m_paper->setVisible(m_present);
}

void StickyView::refresh()
{
    showPresence();
    if (m_present)
        m_paper->refresh();
}

void StickyView::resizeEvent(QResizeEvent*)
{
    m_paper->setGeometry(rect());
}
