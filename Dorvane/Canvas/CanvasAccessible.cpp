/*
 * Presents a canvas that paints its cards as a tree of accessible elements: the view, its real
 * child widgets and live cards, and under a card its link handle while that shows. The factory
 * makes the view's element, which makes a card's element when first asked for it and finds it
 * again by the card's id. Card elements hold no card data; they look the card up in the view at
 * each query, so they follow moves and turn invalid once it is gone. Each element deletes the ones
 * it registered.
 */
#include "Canvas/CanvasAccessible.h"

#include "Canvas/CanvasCardFace.h"
#include "Canvas/CanvasView.h"
#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "UI/DrawnElementAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace {

// A card's frame in the canvas view's coordinates.
QRectF viewFrame(const CanvasView& view, const CanvasCard& card)
{
    // Both corners go through the camera, so the frame's size is converted along with its place.
    const CanvasState& state = view.state();
    const QRectF frame = state.cardFrame(card);
    return QRectF(state.camera().toScreen(frame.topLeft()), state.camera().toScreen(frame.bottomRight()));
}

// The result points into the view's own list, so use it within the call and do not keep it. It is
// null when the view or the card is gone.
const CanvasCard* shownCard(const CanvasView* view, const QUuid& id)
{
    if (!view)
        return nullptr;
    for (const CanvasCard& shown : view->cards()) {
        if (shown.id == id)
            return &shown;
    }
    return nullptr;
}

// One card the canvas draws, by id, so it stays the same element while the card moves.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(CanvasView* view, const QUuid& id) : m_view(view), m_id(id) {}
    ~CardAccessible() override
    {
        // The handle's callbacks capture this card element, so the handle must not outlive it. An
        // id of 0 means none was made.
        if (m_handle)
            QAccessible::deleteAccessibleInterface(m_handle);
    }

    bool isValid() const override { return card() != nullptr; }
    // A painted card has no QObject behind it, so Qt cannot find this element by object; the
    // view's element keeps its id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int index) const override { return index == 0 && showsHandle() ? handle() : nullptr; }
    int childCount() const override { return showsHandle() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares only with a handle that exists already: one not yet made cannot be the child
        // asked about.
        return child && m_handle && child == QAccessible::accessibleInterface(m_handle) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* shown = showsHandle() ? handle() : nullptr;
        return shown && shown->rect().contains(x, y) ? shown : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        const CanvasCard* shown = card();
        return shown && kind == QAccessible::Name ? CanvasCardFace::accessibleName(shown->face()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const CanvasCard* shown = card();
        if (!shown)
            return {};
        // Rounds outwards to whole pixels: edges at 10.4 and 20.2 become 10 and 21. Only the
        // corner is then mapped to the screen, as that mapping moves the frame without resizing
        // it.
        const QRect aligned = viewFrame(*m_view, *shown).toAlignedRect();
        return QRect(m_view->mapToGlobal(aligned.topLeft()), aligned.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.selectable = true;
        // The validity test comes first because it also covers a destroyed view, which must not be
        // dereferenced.
        state.selected = isValid() && m_view->state().selection().contains(m_id);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is a second base at its own address, and the
        // caller gets an untyped pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const bool selected = isValid() && m_view->state().selection().contains(m_id);
        return {QString::fromLatin1(CanvasAccessibility::openAction),
            QString::fromLatin1(selected ? CanvasAccessibility::deselectAction : CanvasAccessibility::selectAction),
            QString::fromLatin1(CanvasAccessibility::hideAction)};
    }
    void doAction(const QString& name) override
    {
        // Looked up again, since the card may have gone after the client read the action names.
        const CanvasCard* shown = card();
        if (!shown)
            return;
        CanvasCardItem& items = m_view->items();
        // Select and Deselect both end in the same toggle; actionNames() offers the one that fits
        // the current selection.
        if (name == QLatin1String(CanvasAccessibility::openAction))
            items.openLater(m_id, shown->isNote);
        else if (name == QLatin1String(CanvasAccessibility::selectAction)
            || name == QLatin1String(CanvasAccessibility::deselectAction))
            items.toggle(m_id);
        else if (name == QLatin1String(CanvasAccessibility::hideAction))
            // The selection stays as it is, unlike the menu's item.
            m_view->model().canvasOps().hideFromCanvas({m_id});
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QUuid& id() const { return m_id; }

private:
    const CanvasCard* card() const { return shownCard(m_view, m_id); }
    bool showsHandle() const
    {
        const CanvasCard* shown = card();
        return shown && m_view->marksOf(*shown).handle;
    }
    // The link handle, an element of its own while it shows (a hovered note card), so assistive
    // tools find what dragging from it does.
    QAccessibleInterface* handle() const
    {
        // Made once and then reused, hidden or not. Its callbacks read the card at each call, so
        // the same element stays right while the card moves, zooms or loses its handle.
        if (!m_handle) {
            DrawnElementAccessible::Spec spec;
            spec.shown = [this] { return showsHandle(); };
            spec.name = [] { return CanvasCardFace::handleAccessibleName(); };
            spec.help = [] { return CanvasCardFace::handleToolTip(); };
            // The view frame is already zoomed, but handleFrame() works out the handle's size and
            // offset from unscaled constants and so needs the zoom as well.
            spec.rect = [this] {
                const CanvasCard* shown = card();
                return shown ? CanvasCardFace::handleFrame(viewFrame(*m_view, *shown), m_view->state().camera().zoom).toAlignedRect()
                             : QRect();
            };
            auto* self = const_cast<CardAccessible*>(this);
            m_handle = QAccessible::registerAccessibleInterface(
                new DrawnElementAccessible(m_view, [self] { return self; }, std::move(spec)));
        }
        return QAccessible::accessibleInterface(m_handle);
    }

    QPointer<CanvasView> m_view;
    QUuid m_id;
    // Mutable because the const queries make the handle on first use.
    mutable QAccessible::Id m_handle = 0;
};

// The canvas: its real children (the draft field, the zoom bar) and then its live cards.
class CanvasViewAccessible : public QAccessibleWidget {
public:
    explicit CanvasViewAccessible(CanvasView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // Card elements belong to no QObject, so they have to be deleted here by id.
    ~CanvasViewAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_elements))
            QAccessible::deleteAccessibleInterface(id);
    }

    CanvasView* view() const { return static_cast<CanvasView*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? view()->windowTitle() : QAccessibleWidget::text(kind);
    }
    // Widgets come first, then live cards, and child() and indexOfChild() must keep that order.
    // With 2 widgets and 3 live cards there are 5 children, and index 3 is the second card.
    int childCount() const override { return QAccessibleWidget::childCount() + int(view()->liveCards().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const QList<const CanvasCard*> live = view()->liveCards();
        if (index - widgets >= live.size())
            return nullptr;
        return element(live.at(index - widgets)->id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        for (int i = 0; i < widgets; ++i) {
            if (QAccessibleWidget::child(i) == child)
                return i;
        }
        // Null for an element that is not a card. Cards are matched by id, since their place in
        // the live list can change.
        const auto* card = dynamic_cast<const CardAccessible*>(child);
        if (!card)
            return -1;
        const QList<const CanvasCard*> live = view()->liveCards();
        for (qsizetype i = 0; i < live.size(); ++i) {
            if (live.at(i)->id == card->id())
                return widgets + int(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates. Real widgets are asked first because they lie
        // over the painted cards.
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        if (QWidget* real = view()->childAt(local))
            return QAccessible::queryAccessibleInterface(real);
        const CanvasCard* card = view()->cardAt(local);
        return card ? element(card->id) : nullptr;
    }

private:
    QAccessibleInterface* element(const QUuid& id) const
    {
        // Entries stay until the destructor, also for cards that have gone, so a card that comes
        // back under its id gets its former element.
        if (const auto found = m_elements.constFind(id); found != m_elements.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* made = new CardAccessible(view(), id);
        m_elements.insert(id, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable UuidHash<QAccessible::Id> m_elements;
};

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* canvasAccessible(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CanvasView*>(object))
        return new CanvasViewAccessible(view);
    return nullptr;
}

} // namespace

namespace CanvasAccessibility {

void install()
{
    // The static's initializer runs once per process, so calls from further canvases do not add
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(canvasAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace CanvasAccessibility
