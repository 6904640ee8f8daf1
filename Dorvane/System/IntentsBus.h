#pragma once

#include "System/IntentActions.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class AppModel;
class CapturePanelService;

QDBusArgument& operator<<(QDBusArgument& argument, const IntentActions::SetEntity& entity);
const QDBusArgument& operator>>(const QDBusArgument& argument, IntentActions::SetEntity& entity);
QDBusArgument& operator<<(QDBusArgument& argument, const IntentActions::Shortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, IntentActions::Shortcut& shortcut);

// The app's actions on the session bus, for scripts, keyboard tools and `dorvane --intent`. Any
// program of the user may call; ids are checked before anything is touched and text is cut.
class IntentsBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brenvik.dorvane.Intents")

public:
    static inline const QString serviceName = QStringLiteral("com.brenvik.dorvane");
    static inline const QString objectPath = QStringLiteral("/com/brenvik/dorvane/Intents");
    static inline const QString interfaceName = QStringLiteral("com.brenvik.dorvane.Intents");

    struct Services {
        AppModel* model = nullptr;
        CapturePanelService* capture = nullptr;
        std::function<QDateTime()> now;
    };
    explicit IntentsBus(Services services, QObject* parent = nullptr);
    ~IntentsBus() override;

    // Serves the object and takes the app's bus name; false with the bus's reason when either fails.
    bool registerOn(const QDBusConnection& bus, QString* error);
    static void registerTypes();
    // Work of calls waiting for the next turn of the event loop (a new sticky's caller is answered
    // once its sticky is stored).
    bool workPending() const { return !m_work.isEmpty(); }
    // Said to the caller of a new sticky that could not be stored.
    static inline const QString notStored = QStringLiteral("The sticky could not be saved.");

public slots:
    QString NewSticky(const QString& text);
    void QuickCapture();
    void ToggleHideAll();
    void SwitchSet(const QString& set);
    // An empty id means no chosen set.
    void ApplyFocusFilter(const QString& set);
    // The title and subtitle a focus filter with that set (or none, empty) shows.
    QString FocusFilterDisplay(const QString& set, QString& subtitle);
    QList<IntentActions::SetEntity> DesktopSets(const QStringList& ids);
    QList<IntentActions::SetEntity> SuggestedDesktopSets();
    QList<IntentActions::Shortcut> AppShortcuts();

private:
    // Only processes of the user running the app may act.
    bool fromOwnUser();
    std::optional<QUuid> readId(const QString& text);
    // Runs `work` once the call has been answered; the calls of a burst are worked off together,
    // and two hide-all toggles in a row cancel out.
    struct Work {
        bool toggle = false;
        std::function<void()> run;
        // The call to answer once what the work made is stored; none for a call answered at once.
        std::optional<QDBusMessage> reply = std::nullopt;
    };
    void later(Work work);
    void runWork();

    Services m_services;
    QList<Work> m_work;
    QTimer m_workTimer;
    // Expanded once per launch, as the phrases are published once.
    std::optional<QList<IntentActions::Shortcut>> m_shortcuts;
    QDBusConnection m_bus{QString()};
    bool m_registered = false;
};

Q_DECLARE_METATYPE(IntentActions::SetEntity)
Q_DECLARE_METATYPE(IntentActions::Shortcut)
