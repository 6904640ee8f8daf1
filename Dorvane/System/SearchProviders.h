#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <functional>

// One match as KRunner takes it.
struct RunnerMatch {
    QString id;
    QString text;
    QString icon;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};

// One action KRunner may offer on a match.
struct RunnerAction {
    QString id;
    QString text;
    QString icon;
};

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match);
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action);

// What both desktop searches need: the index file and a way to open a note by its id.
struct SearchReaders {
    QString indexPath;
    std::function<void(const QUuid&)> openNote;
    // Opens the note as its "dorvane://note/" link does: in the notes window.
    static std::function<void(const QUuid&)> throughLinks(class AppModel& model);
};

// Threads each provider reads the index on, so a slow query never holds the GUI thread.
constexpr int queryThreads = 2;

// GNOME Shell's search provider on the app's bus name.
class GnomeSearchProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    static inline const QString objectPath = QStringLiteral("/com/brenvik/dorvane/SearchProvider");
    explicit GnomeSearchProvider(SearchReaders readers, QObject* parent = nullptr);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

    // Where the index is read for calls from the bus.
    QThreadPool& queries() { return m_queries; }

private:
    bool allowed();
    SearchReaders m_readers;
    QThreadPool m_queries;
};

// KRunner's runner on the app's bus name.
class KRunnerProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    static inline const QString objectPath = QStringLiteral("/com/brenvik/dorvane/krunner");
    // KRunner's match type for a match that may be what the user means.
    static constexpr int possibleMatch = 30;
    explicit KRunnerProvider(SearchReaders readers, QObject* parent = nullptr);

public slots:
    QList<RunnerAction> Actions();
    QList<RunnerMatch> Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);

    // Where the index is read for calls from the bus.
    QThreadPool& queries() { return m_queries; }

private:
    bool allowed();
    SearchReaders m_readers;
    QThreadPool m_queries;
};

// Serves both on `bus`; false with the bus's reason when one cannot be served.
bool registerSearchProviders(const QDBusConnection& bus, GnomeSearchProvider& gnome, KRunnerProvider& krunner,
                             QString* error);
void registerSearchTypes();

Q_DECLARE_METATYPE(RunnerMatch)
Q_DECLARE_METATYPE(RunnerAction)
