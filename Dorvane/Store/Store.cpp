#include "Store.h"

#include "ModelContext.h"
#include "PrivateFiles.h"
#include "StoreDatabase.h"
#include "UndoManager.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

bool processIsRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why the lock was refused: a live process holds it, or the lock (or a stale one of a process
// that has ended) cannot be written or removed, which usually means the folder is read-only.
QString lockFailure(const QLockFile& lock, const QString& folder)
{
    qint64 pid = 0;
    QString host, application;
    const bool known = lock.getLockInfo(&pid, &host, &application);
    if (lock.error() == QLockFile::LockFailedError && known
        && (host != QSysInfo::machineHostName() || processIsRunning(pid)))
        return QStringLiteral("the store is in use by another process (%1)").arg(pid);
    const QString reason = ::access(QFile::encodeName(folder).constData(), W_OK) != 0
        ? qt_error_string(errno)
        : QStringLiteral("the lock file cannot be written");
    if (known)
        return QStringLiteral("cannot lock the store: the lock left by process %1, which has ended, cannot be removed from %2 (%3)")
            .arg(pid)
            .arg(folder, reason);
    return QStringLiteral("cannot lock the store in %1 (%2)").arg(folder, reason);
}

} // namespace

Store::Store(StoreConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

Store::~Store()
{
    // The context may save on its way out, so it goes before the database and the lock.
    if (m_context)
        m_context->setUndoManager(nullptr);
    m_context.reset();
    m_undo.reset();
    m_database.reset();
    m_lock.reset();
}

bool Store::close(QString* error)
{
    const bool closed = !m_database || m_database->close(error);
    m_lock.reset();
    return closed;
}

QString Store::filePath() const
{
    if (m_configuration.inMemory)
        return {};
    return QDir(m_configuration.folder).filePath(m_configuration.name + QStringLiteral(".sqlite"));
}

std::unique_ptr<Store> Store::open(const StoreConfiguration& configuration, const std::vector<const Entity*>& entities,
    const QString& version, QString* error)
{
    std::unique_ptr<Store> store(new Store(configuration));
    QString path;
    if (!configuration.inMemory) {
        if (!PrivateFiles::makeFolder(configuration.folder)) {
            if (error)
                *error = QStringLiteral("cannot create the folder %1").arg(configuration.folder);
            return nullptr;
        }
        path = store->filePath();
        // One process per file: two identity maps over one file would overwrite each other.
        store->m_lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        store->m_lock->setStaleLockTime(0); // stale only when its process is gone
        if (!store->m_lock->tryLock(0)) {
            if (error)
                *error = lockFailure(*store->m_lock, configuration.folder);
            return nullptr;
        }
    }
    if (!path.isEmpty())
        PrivateFiles::createFile(path); // SQLite's journal files copy the store's mode
    store->m_database = StoreDatabase::open(path, entities, version, error);
    if (!store->m_database)
        return nullptr;
    store->m_context = std::make_unique<ModelContext>(entities, store->m_database.get());
    if (!store->m_database->load(*store->m_context, error))
        return nullptr;
    return store;
}

UndoManager* Store::attachUndoManager()
{
    if (!m_undo)
        m_undo = std::make_unique<UndoManager>();
    m_context->setUndoManager(m_undo.get());
    return m_undo.get();
}
