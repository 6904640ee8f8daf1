/*
 * Makes the two desktop cards on demand and decides where each one stands. refresh() is the main
 * path: it builds or hides the panels, places them, then shows them. Later a card may report a new
 * height, which comes back through fitHeight() and restacks the column, or be dragged, which
 * stores a corner that keeps it out of the stack. Rectangles are reckoned with y upward and
 * converted only where a panel is read or set. Until setModel() gives a model, refresh() does
 * nothing.
 */
#include "Planning/WidgetsController.h"

#include "Model/AppModel.h"
#include "Planning/ResurfaceWidget.h"
#include "Planning/TodayWidget.h"
#include "Planning/WidgetChrome.h"
#include "QtScreens.h"
#include "Store/KeepOnScreen.h"
#include "Store/Prefs.h"
#include "UI/FloatingPanel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

WidgetsController::WidgetsController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

WidgetsController::~WidgetsController()
{
    // The panels are given no parent, so they are deleted here; one already gone reads as null,
    // and deleting null does nothing.
    delete m_today;
    delete m_resurface;
}

void WidgetsController::setModel(AppModel* model)
{
    // The cards change only at the next refresh(), and one already built keeps the model it was
    // given.
    m_model = model;
}

QRectF WidgetsController::primaryGeometry() const
{
    return m_services.primaryGeometry ? m_services.primaryGeometry() : QtScreens::primaryGeometry();
}

std::optional<Screens::Screen> WidgetsController::placementScreen() const
{
    return m_services.screens ? m_services.screens->mainOrFirstScreen() : std::nullopt;
}

QRectF WidgetsController::cardRect(const FloatingPanel& panel) const
{
    return toStoredCoordinates(QRectF(panel.contentFrame()), primaryGeometry());
}

void WidgetsController::setCardRect(FloatingPanel& panel, const QRectF& rect)
{
    const QRectF qt = toQtCoordinates(rect, primaryGeometry());
    // Each number is rounded on its own, so a fractional corner or height lands on whole pixels.
    panel.setContentFrame(QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height())), false);
    panel.update();
}

QString WidgetsController::pointString(const QPointF& point)
{
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

std::optional<QPointF> WidgetsController::readPoint(const QVariant& value)
{
    // A hand-edited settings file may give a list where the comma split the text.
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?)"));
    double coordinates[2] = {0, 0};
    int found = 0;
    // Stops after two numbers and ignores the rest: "{20, 854}" gives 20 and 854, while "{20}"
    // gives no point.
    for (auto it = number.globalMatch(text); it.hasNext() && found < 2; ++found) {
        bool ok = false;
        coordinates[found] = it.next().captured(0).toDouble(&ok);
        // A number too large for a double, such as 1e999, matches the pattern but is refused here.
        if (!ok || !std::isfinite(coordinates[found]))
            return std::nullopt;
    }
    if (found < 2)
        return std::nullopt;
    return QPointF(coordinates[0], coordinates[1]);
}

std::optional<QPointF> WidgetsController::storedTopLeft(const QString& id) const
{
    if (!m_model || !m_model->prefs().isStored(positionKey(id)))
        return std::nullopt;
    return readPoint(m_model->prefs().value(positionKey(id)));
}

void WidgetsController::refresh()
{
    AppModel* model = m_model;
    if (!model)
        return;
    const DeviceState& device = model->device();
    const bool wanted = model->prefs().boolValue(QStringLiteral("showWidgets")) && !device.hidden && !device.presentation;
    ensurePanel(m_today, wanted, todayID, [model] { return new TodayWidget(*model); });
    ensurePanel(m_resurface, wanted, resurfaceID,
                [model, showAll = m_services.showAllNotes] { return new ResurfaceWidget(*model, showAll); });
    if (!wanted)
        return;
    // Placed before they are shown: a new card never comes up elsewhere and then jumps.
    placeCards(true);
    for (FloatingPanel* panel : {m_today.data(), m_resurface.data()}) {
        if (panel)
            panel->orderFrontRegardless();
    }
}

void WidgetsController::ensurePanel(QPointer<FloatingPanel>& slot, bool show, const QString& id, const Builder& content)
{
    // Hiding keeps the panel and its content, so the next showing reuses them and the builder does
    // not run again.
    if (!show) {
        if (slot)
            slot->orderOut();
        return;
    }
    if (slot)
        return;
    QRectF rect(0, 0, cardWidth, firstHeight);
    if (const std::optional<QPointF> corner = storedTopLeft(id)) {
        // The corner is the top edge and y grows upward: a corner at y 854 puts the lower edge at
        // 654.
        rect = QRectF(corner->x(), corner->y() - firstHeight, cardWidth, firstHeight);
        // The leading :: picks the free function over the member of the same name. The adjusted
        // place is not written back to the settings.
        if (m_services.screens)
            rect = ::keepOnScreen(rect, std::nullopt, *m_services.screens);
    }
    const QRectF qt = toQtCoordinates(rect, primaryGeometry());
    // Opaque and cut to the card where no compositor draws its clear margin without a shadow.
    auto* panel = new FloatingPanel(QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height())), true);
    panel->setLevel(FloatingPanel::desktopLevel);
    panel->setAccessibilityLabel(id == todayID ? QStringLiteral("Today widget") : QStringLiteral("Resurfaced widget"));
    // Weak, since a queued height may arrive after the panel or the controller is gone.
    const QPointer<FloatingPanel> weakPanel(panel);
    const QPointer<WidgetsController> weakSelf(this);
    auto fit = [weakPanel, weakSelf](int height) {
        // Never inside the card's own layout pass.
        QTimer::singleShot(0, qApp, [weakPanel, weakSelf, height] {
            if (weakPanel && weakSelf)
                weakSelf->fitHeight(weakPanel, height);
        });
    };
    auto moved = [weakPanel, weakSelf, id] {
        if (weakPanel && weakSelf)
            weakSelf->storePosition(weakPanel, id);
    };
    panel->setContent(new WidgetChrome(content(), fit, moved));
    // Cut without a compositor, the card keeps its rounded corners.
    panel->setPaperRadius(WidgetChrome::radius);
    slot = panel;
}

void WidgetsController::place()
{
    placeCards(false);
}

void WidgetsController::placeCards(bool withHidden)
{
    const std::optional<Screens::Screen> screen = placementScreen();
    if (!screen || !m_model)
        return;
    // Stored coordinates grow upward: a rectangle's top edge is its bottom().
    double cursor = screen->frame.bottom() - topOffset;
    // The order is the stacking order, Today on top. A skipped card takes no room in the column.
    for (const auto& [panel, id] : {std::pair{m_today, todayID}, std::pair{m_resurface, resurfaceID}}) {
        if (!panel || (!withHidden && !panel->isVisible()))
            continue;
        QRectF rect = cardRect(*panel);
        // A corner that does not read counts as none: the card takes its place in the stack.
        if (!storedTopLeft(id)) {
            // moveTo() sets the edge with the smaller y, here the lower one. With the screen's top
            // at 1000, a first card 200 high spans 754 to 954 and the next one's top is at 742.
            rect.moveTo(screen->visibleFrame.left() + leftOffset, cursor - rect.height());
            setCardRect(*panel, rect);
        }
        // A card with a stored corner is not moved but still sets the cursor, so the next one
        // stacks below wherever it stands.
        cursor = rect.top() - gap;
    }
}

void WidgetsController::fitHeight(FloatingPanel* panel, int height)
{
    if (!panel)
        return;
    const QRectF rect = cardRect(*panel);
    // With the top at 954, growing from 200 to 260 moves the lower edge from 754 to 694.
    if (!qFuzzyCompare(rect.height(), double(height))) {
        // The top edge stays: the card grows and shrinks downward.
        setCardRect(*panel, QRectF(rect.left(), rect.bottom() - height, rect.width(), height));
    }
    place();
}

void WidgetsController::storePosition(FloatingPanel* panel, const QString& id)
{
    if (!panel || !m_model)
        return;
    const QRectF rect = cardRect(*panel);
    // bottom() is the upper edge here. Once this is stored, placeCards() no longer moves the card.
    m_model->prefs().setValue(positionKey(id), pointString(QPointF(rect.left(), rect.bottom())));
}

void WidgetsController::keepOnScreen()
{
    if (m_services.screens) {
        for (FloatingPanel* panel : {m_today.data(), m_resurface.data()}) {
            // Hidden cards are moved too, and stored corners stay as they were.
            if (panel)
                setCardRect(*panel, ::keepOnScreen(cardRect(*panel), std::nullopt, *m_services.screens));
        }
    }
    place();
}
