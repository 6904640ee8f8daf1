/*
 * Puts the intent actions on D-Bus. Each slot first checks the caller, then either answers
 * straight from the model or queues its work on a zero-length timer, so that the slot returns
 * before the model changes. A new sticky requested over the bus is answered later than that: its
 * reply waits until the queued work has run and a save has been tried. A set id that does not
 * parse ends the call with an error before anything is queued. Nothing is reachable on the bus
 * until registerOn() has succeeded in exporting the object.
 */
#include "IntentsBus.h"

#include "Graphemes.h"

#include "Model/AppModel.h"
#include "Model/URLRouter.h"
#include "Store/ModelContext.h"
#include "System/BusPeer.h"

#include <QDBusMetaType>

#include <algorithm>

#include <utility>

QDBusArgument& operator<<(QDBusArgument& argument, const IntentActions::SetEntity& entity)
{
    argument.beginStructure();
    // The id travels as uppercase text without braces. The extraction operator below reads the
    // fields in this same order, so the two must change together.
    argument << entity.id.toString(QUuid::WithoutBraces).toUpper() << entity.name;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, IntentActions::SetEntity& entity)
{
    QString id;
    argument.beginStructure();
    argument >> id >> entity.name;
    argument.endStructure();
    // Text that is not an id becomes the null UUID rather than an error.
    entity.id = URLRouter::parseUUID(id).value_or(QUuid());
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const IntentActions::Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.title << shortcut.phrase;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, IntentActions::Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.title >> shortcut.phrase;
    argument.endStructure();
    return argument;
}

IntentsBus::IntentsBus(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
    registerTypes();
    m_workTimer.setSingleShot(true);
    m_workTimer.setInterval(0);
    connect(&m_workTimer, &QTimer::timeout, this, &IntentsBus::runWork);
}

void IntentsBus::later(Work work)
{
    // A toggle that follows a waiting toggle removes it instead of joining it, so three in a row
    // leave one. Other work queued between two toggles keeps both, since only the last entry is
    // compared.
    if (work.toggle && !m_work.isEmpty() && m_work.constLast().toggle)
        m_work.removeLast();
    else
        m_work.append(std::move(work));
    // Restarting a running single-shot timer still gives one run for the burst. If two toggles
    // have just emptied the list, that run finds nothing to do.
    m_workTimer.start();
}

void IntentsBus::runWork()
{
    // Work may call back into the bus (a nested event loop): take the list first.
    const QList<Work> work = std::exchange(m_work, {});
    for (const Work& each : work)
        each.run();
    // "Stuck" is said only of a sticky that is stored: one save for the whole burst.
    const bool waiting = std::any_of(work.cbegin(), work.cend(), [](const Work& each) { return each.reply.has_value(); });
    if (!waiting)
        return;
    m_services.model->saveNow();
    // A failed save keeps what it could not store pending.
    const bool stored = !m_services.model->context().hasChanges();
    // The waiting callers share the outcome of the one save: if the context still holds unsaved
    // changes, each of them gets the error.
    for (const Work& each : work) {
        if (!each.reply)
            continue;
        m_bus.send(stored ? each.reply->createReply(IntentActions::stuckDialog)
                          : each.reply->createErrorReply(QDBusError::Failed, notStored));
    }
}

IntentsBus::~IntentsBus()
{
    if (!m_registered)
        return;
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

void IntentsBus::registerTypes()
{
    qDBusRegisterMetaType<IntentActions::SetEntity>();
    qDBusRegisterMetaType<QList<IntentActions::SetEntity>>();
    qDBusRegisterMetaType<IntentActions::Shortcut>();
    qDBusRegisterMetaType<QList<IntentActions::Shortcut>>();
}

bool IntentsBus::registerOn(const QDBusConnection& bus, QString* error)
{
    m_bus = bus;
    if (!m_bus.registerObject(objectPath, interfaceName, this, QDBusConnection::ExportAllSlots)) {
        *error = m_bus.lastError().message();
        // Registration can be refused inside the library without a bus error, which leaves the
        // message empty.
        if (error->isEmpty())
            *error = QStringLiteral("the object path is taken");
        return false;
    }
    // Set before the name is requested, so the destructor also withdraws the object when only the
    // name could not be had.
    m_registered = true;
    if (!m_bus.registerService(serviceName)) {
        *error = m_bus.lastError().message();
        return false;
    }
    return true;
}

bool IntentsBus::fromOwnUser()
{
    // A direct call from within the process has no sender to check and passes. That test must come
    // first, as the connection and message are valid only during a bus call.
    if (!calledFromDBus() || fromSameUser(connection(), message()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the user running Dorvane may call it"));
    return false;
}

std::optional<QUuid> IntentsBus::readId(const QString& text)
{
    const std::optional<QUuid> id = URLRouter::parseUUID(text);
    // Once an error reply is sent, Qt ignores the slot's return value, so callers of this helper
    // can return an empty one.
    if (!id)
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not a desktop set id"));
    return id;
}

QString IntentsBus::NewSticky(const QString& text)
{
    if (!fromOwnUser())
        return {};
    // A caller on the bus hears back once the sticky is stored, so a crash right after the answer
    // keeps it.
    std::optional<QDBusMessage> reply;
    // With a delayed reply the returned text reaches only direct callers. The message is copied
    // because it is gone once the slot returns, while runWork() needs it to answer.
    if (calledFromDBus()) {
        setDelayedReply(true);
        reply = message();
    }
    // The text is cut and the time is read now, not when the work runs, so the queue holds only
    // the kept text and dates count from the moment of the call.
    later({false,
           [this, text = firstGraphemes(text, IntentActions::maxStickyText, IntentActions::maxStickyText * maxGraphemeUnits),
            now = m_services.now()] { IntentActions::newSticky(*m_services.model, text, now); },
           reply});
    return IntentActions::stuckDialog;
}

void IntentsBus::QuickCapture()
{
    if (fromOwnUser() && m_services.capture)
        later({false, [this] { IntentActions::quickCapture(*m_services.capture); }});
}

void IntentsBus::ToggleHideAll()
{
    if (fromOwnUser())
        later({true, [this] { IntentActions::toggleHideAll(*m_services.model); }});
}

void IntentsBus::SwitchSet(const QString& set)
{
    if (!fromOwnUser())
        return;
    if (const std::optional<QUuid> id = readId(set))
        later({false, [this, id = *id] { IntentActions::switchSet(*m_services.model, id); }});
}

void IntentsBus::ApplyFocusFilter(const QString& set)
{
    if (!fromOwnUser())
        return;
    std::optional<QUuid> id;
    // Empty text leaves `id` unset, which means no chosen set. Otherwise the assignment inside the
    // condition keeps the parsed id, and a failed parse has already sent its error.
    if (!set.isEmpty() && !(id = readId(set)))
        return;
    later({false, [this, id] { IntentActions::applyFocusFilter(*m_services.model, id); }});
}

QString IntentsBus::FocusFilterDisplay(const QString& set, QString& subtitle)
{
    if (!fromOwnUser())
        return {};
    std::optional<QUuid> id;
    if (!set.isEmpty() && !(id = readId(set)))
        return {};
    const auto [title, below] = IntentActions::focusFilterDisplay(*m_services.model, id);
    subtitle = below;
    return title;
}

QList<IntentActions::SetEntity> IntentsBus::DesktopSets(const QStringList& ids)
{
    if (!fromOwnUser())
        return {};
    QList<QUuid> wanted;
    for (const QString& text : ids) {
        // One unreadable id rejects the whole request, whereas a well-formed id without a set is
        // merely left out of the answer.
        const std::optional<QUuid> id = readId(text);
        if (!id)
            return {};
        wanted << *id;
    }
    return IntentActions::entities(*m_services.model, wanted);
}

QList<IntentActions::SetEntity> IntentsBus::SuggestedDesktopSets()
{
    if (!fromOwnUser())
        return {};
    return IntentActions::suggestedEntities(*m_services.model);
}

QList<IntentActions::Shortcut> IntentsBus::AppShortcuts()
{
    if (!fromOwnUser())
        return {};
    // Filled at the first call, so the set names in the phrases are those of that moment.
    if (!m_shortcuts)
        m_shortcuts = IntentActions::shortcuts(*m_services.model, QStringLiteral("Dorvane"));
    return *m_shortcuts;
}
