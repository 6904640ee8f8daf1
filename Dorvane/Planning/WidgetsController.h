#pragma once

#include "Screens.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AppModel;
class FloatingPanel;
class QWidget;

// The two desktop cards, Today and Resurfaced: each a frameless panel on the desktop level, made
// at its first showing and kept for the life of the process. Cards without a stored corner stack
// from the top left of the main screen; a dragged card remembers its corner in the settings.
// Card rectangles are in stored coordinates (origin bottom left, y upward). Main thread only.
class WidgetsController : public QObject {
    Q_OBJECT
public:
    struct Services {
        Screens* screens = nullptr;
        // Qt's geometry of the primary screen, the anchor of stored coordinates; the real one when unset.
        std::function<QRectF()> primaryGeometry;
        // Shows every note in the notes window, before the Resurfaced card opens one.
        std::function<void()> showAllNotes;
    };

    static inline const QString todayID = QStringLiteral("widget.today");
    static inline const QString resurfaceID = QStringLiteral("widget.resurface");
    static constexpr int cardWidth = 262;
    static constexpr int firstHeight = 200;
    static constexpr int topOffset = 46;
    static constexpr int leftOffset = 20;
    static constexpr int gap = 12;

    explicit WidgetsController(Services services, QObject* parent = nullptr);
    ~WidgetsController() override;

    void setModel(AppModel* model);
    AppModel* model() const { return m_model; }

    // Stacks and shows both cards when "showWidgets" is on and the desk is neither hidden nor
    // presenting; hides them otherwise.
    void refresh();
    // After the screens changed: every card back onto a screen, then stacked.
    void keepOnScreen();
    // Stacks the shown cards that have no stored corner.
    void place();
    // The card's new height, its top edge kept; then stacks.
    void fitHeight(FloatingPanel* panel, int height);
    // Remembers the card's top-left corner under its identifier.
    void storePosition(FloatingPanel* panel, const QString& id);
    // The stored corner; none when the key is absent or its value does not read as a point.
    std::optional<QPointF> storedTopLeft(const QString& id) const;

    FloatingPanel* today() const { return m_today; }
    FloatingPanel* resurface() const { return m_resurface; }
    QRectF cardRect(const FloatingPanel& panel) const;

    static QString positionKey(const QString& id) { return id + QStringLiteral(".topLeft"); }
    // "{x, y}", as the stored corner is written.
    static QString pointString(const QPointF& point);
    // The first two numbers in the value; none unless both are there and finite.
    static std::optional<QPointF> readPoint(const QVariant& value);

private:
    using Builder = std::function<QWidget*()>;
    // Stacks the cards; hidden ones too when they are about to be shown.
    void placeCards(bool withHidden);
    void ensurePanel(QPointer<FloatingPanel>& slot, bool show, const QString& id, const Builder& content);
    void setCardRect(FloatingPanel& panel, const QRectF& rect);
    QRectF primaryGeometry() const;
    std::optional<Screens::Screen> placementScreen() const;

    Services m_services;
    QPointer<AppModel> m_model;
    QPointer<FloatingPanel> m_today;
    QPointer<FloatingPanel> m_resurface;
};
