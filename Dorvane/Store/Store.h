#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class ModelContext;
class QLockFile;
class StoreDatabase;
class UndoManager;
struct Entity;

struct StoreConfiguration {
    // "Dorvane" or "DorvaneFallback"; an on-disk store is the file `<name>.sqlite`.
    QString name;
    bool inMemory = false;
    // The folder of an on-disk store.
    QString folder;
};

// An opened store (the container): its database, a lock that keeps a second process
// away from the same file, and the main context.
class Store : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<Store> open(const StoreConfiguration& configuration,
        const std::vector<const Entity*>& entities, const QString& version, QString* error);
    ~Store() override;

    const StoreConfiguration& configuration() const { return m_configuration; }
    // Empty for an in-memory store.
    QString filePath() const;
    ModelContext& mainContext() { return *m_context; }

    // Ends the store's use at quit: the write-ahead log is folded into the main file, the
    // connection closed and the lock released. Objects stay readable; saving fails from then on.
    // False with `error` when the log could not be folded in.
    bool close(QString* error = nullptr);

    // Gives the main context an undo manager owned by this store.
    UndoManager* attachUndoManager();

private:
    explicit Store(StoreConfiguration configuration);

    StoreConfiguration m_configuration;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<StoreDatabase> m_database;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<UndoManager> m_undo;
};
