/*
 * Answers the searches of GNOME Shell and KRunner over D-Bus from the note index file. Result
 * sets, details and matches are read on the provider's own thread pool, and the reply is sent from
 * the worker; opening a note stays on the thread that received the call and goes through the
 * `openNote` callback. The ids a search hands out come back as plain strings in later calls, so
 * they are parsed again before a note is opened. Both constructors register the D-Bus types, which
 * has to happen before a match can be sent.
 */
#include "SearchProviders.h"

#include "Model/URLRouter.h"
#include "System/BusPeer.h"
#include "System/NoteSearchIndex.h"

#include "Model/AppModel.h"

#include <QDBusMetaType>
#include <QThreadPool>
#include <QUrl>

// The order of the fields is the wire format, `(sssida{sv})` in D-Bus terms. Reordering them here
// breaks the reader below and KRunner alike.
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.icon << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.icon >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.icon;
    argument.endStructure();
    return argument;
}

// Has to read the fields in the order the operator above writes them, as `(sss)`.
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.icon;
    argument.endStructure();
    return argument;
}

// The returned function holds the model by reference, so the model must outlive every
// `SearchReaders` that carries it.
std::function<void(const QUuid&)> SearchReaders::throughLinks(AppModel& model)
{
    return [&model](const QUuid& id) { model.urlRouter().routeURL(QUrl(URLRouter::noteLink(id))); };
}

// QtDBus can only marshal a custom type once it is registered, and a list of it is a type of its
// own that needs its own call.
void registerSearchTypes()
{
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

namespace {

// Keeps the order of the items, so the ids of a search stay best first.
QStringList ids(const QList<SearchItem>& items)
{
    QStringList found;
    for (const SearchItem& item : items)
        found << item.id;
    return found;
}

// Opens the note of an id the index handed out; anything else is refused.
bool openResult(const SearchReaders& readers, const QString& identifier)
{
    const std::optional<QUuid> id = URLRouter::parseUUID(identifier);
    if (!id)
        return false;
    // A well-formed id counts as handled even when no callback is set. False means only that the
    // text is not an id, not that the note is gone.
    if (readers.openNote)
        readers.openNote(*id);
    return true;
}

// Answers the call being served from `pool`: the index is read off the GUI thread, and the
// reply goes out from there. Outside a D-Bus call the work is done at once.
template <typename Result, typename Work>
Result answerFromPool(bool fromBus, const QDBusConnection& bus, const QDBusMessage& call, QThreadPool& pool, Work work)
{
    if (!fromBus)
        return work();
    // Without this, QtDBus would send the empty value returned below as the answer as soon as the
    // slot returns.
    call.setDelayedReply(true);
    // The worker runs after the slot has returned, when the D-Bus context of the call no longer
    // holds, so it takes its own copies of the connection and the message.
    pool.start([bus, call, work = std::move(work)] { bus.send(call.createReply(QVariant::fromValue(work()))); });
    return {};
}

} // namespace

GnomeSearchProvider::GnomeSearchProvider(SearchReaders readers, QObject* parent)
    : QObject(parent), m_readers(std::move(readers))
{
    registerSearchTypes();
    // Queries beyond this number wait in the pool's queue.
    m_queries.setMaxThreadCount(queryThreads);
}

// Calls made from within the program pass unchecked. For a refused bus call the error sent here is
// the reply, so callers just return and whatever they return is dropped.
bool GnomeSearchProvider::allowed()
{
    if (!calledFromDBus() || fromSameUser(connection(), message()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the user running Dorvane may search its notes"));
    return false;
}

QStringList GnomeSearchProvider::GetInitialResultSet(const QStringList& terms)
{
    if (!allowed())
        return {};
    // The work captures copies of the path and the terms rather than `this`, so it touches no
    // member from the worker thread.
    return answerFromPool<QStringList>(calledFromDBus(), connection(), message(), m_queries,
                                       [path = m_readers.indexPath, terms] { return ids(NoteSearchIndex::search(path, terms)); });
}

QStringList GnomeSearchProvider::GetSubsearchResultSet(const QStringList&, const QStringList& terms)
{
    // The index answers a narrower search at once, so it is asked again rather than filtered.
    return GetInitialResultSet(terms);
}

QList<QVariantMap> GnomeSearchProvider::GetResultMetas(const QStringList& identifiers)
{
    if (!allowed())
        return {};
    // Ids the index does not know yield no entry, so the answer can be shorter than the list asked
    // for.
    return answerFromPool<QList<QVariantMap>>(calledFromDBus(), connection(), message(), m_queries,
                                              [path = m_readers.indexPath, identifiers] {
        QList<QVariantMap> metas;
        for (const SearchItem& item : NoteSearchIndex::lookUp(path, identifiers)) {
            metas << QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.title},
                                 {QStringLiteral("description"), item.snippet},
                                 {QStringLiteral("gicon"), QStringLiteral("dorvane")}};
        }
        return metas;
    });
}

void GnomeSearchProvider::ActivateResult(const QString& identifier, const QStringList&, uint)
{
    // The order matters: when `allowed` refuses, it has already replied, and the short circuit
    // keeps a second error from being sent.
    if (allowed() && !openResult(m_readers, identifier))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not a note id"));
}

void GnomeSearchProvider::LaunchSearch(const QStringList& terms, uint)
{
    // The app has no search window of its own; the best match is the nearest thing.
    if (!allowed())
        return;
    // Read on the calling thread, not in the pool, since the note is opened right here from the
    // result; the limit of 1 keeps the read small.
    const QList<SearchItem> found = NoteSearchIndex::search(m_readers.indexPath, terms, 1);
    if (!found.isEmpty())
        openResult(m_readers, found.constFirst().id);
}

KRunnerProvider::KRunnerProvider(SearchReaders readers, QObject* parent) : QObject(parent), m_readers(std::move(readers))
{
    registerSearchTypes();
    m_queries.setMaxThreadCount(queryThreads);
}

bool KRunnerProvider::allowed()
{
    if (!calledFromDBus() || fromSameUser(connection(), message()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the user running Dorvane may search its notes"));
    return false;
}

// No actions are offered, which is why `Run` ignores its action id.
QList<RunnerAction> KRunnerProvider::Actions()
{
    return {};
}

QList<RunnerMatch> KRunnerProvider::Match(const QString& query)
{
    if (!allowed())
        return {};
    // The query is cut into bounded words before the work is queued, so the worker gets only the
    // words.
    return answerFromPool<QList<RunnerMatch>>(calledFromDBus(), connection(), message(), m_queries,
                                              [path = m_readers.indexPath, words = NoteSearchIndex::words(query)] {
        const QList<SearchItem> found = NoteSearchIndex::search(path, words);
        QList<RunnerMatch> matches;
        // With four matches the relevance runs 1.0, 0.8, 0.6, 0.4. The 1 added to the divisor
        // keeps the last match above zero.
        for (qsizetype i = 0; i < found.size(); ++i) {
            const SearchItem& item = found.at(i);
            // Best first, each a little below the one before.
            const double relevance = 1.0 - double(i) / double(found.size() + 1);
            matches << RunnerMatch{item.id, item.title, QStringLiteral("dorvane"), possibleMatch, relevance,
                                   {{QStringLiteral("subtext"), item.snippet}}};
        }
        return matches;
    });
}

void KRunnerProvider::Run(const QString& matchId, const QString&)
{
    if (allowed() && !openResult(m_readers, matchId))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not a note id"));
}

bool registerSearchProviders(const QDBusConnection& bus, GnomeSearchProvider& gnome, KRunnerProvider& krunner,
                             QString* error)
{
    // `registerObject` is not const, hence the copy, which refers to the same bus connection. The
    // second object is tried only when the first was registered, and `error` is written only on
    // failure and must not be null.
    QDBusConnection connection = bus;
    if (!connection.registerObject(GnomeSearchProvider::objectPath, &gnome, QDBusConnection::ExportAllSlots)
        || !connection.registerObject(KRunnerProvider::objectPath, &krunner, QDBusConnection::ExportAllSlots)) {
        *error = QStringLiteral("a search provider's object path is taken");
        return false;
    }
    return true;
}
