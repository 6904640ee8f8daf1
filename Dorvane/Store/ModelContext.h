#pragma once

#include "PersistentObject.h"
#include "UndoManager.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class StoreDatabase;

// The store's one context: an identity map of every live object (loaded whole at open),
// change tracking, undo registration and saving. Objects stay owned by the context until
// it is destroyed, also after deletion, so undo can bring back the very same object and a
// stale pointer only ever sees `isDeleted()`.
class ModelContext : public QObject {
    Q_OBJECT
public:
    // `entities` is the model list; a null `database` keeps everything in this context.
    ModelContext(std::vector<const Entity*> entities, StoreDatabase* database, QObject* parent = nullptr);
    ~ModelContext() override;

    const std::vector<const Entity*>& entities() const { return m_entities; }

    template<class T>
    T* insert(std::unique_ptr<T> object)
    {
        return static_cast<T*>(insertObject(std::move(object)));
    }
    void remove(PersistentObject* object);
    // Deletes every object of a class (pending until the next save, undoable as one change).
    void removeAll(const Entity& entity);
    template<class T>
    void removeAll()
    {
        removeAll(T::entity());
    }

    // Live objects in the store's order (the order of insertion), unsaved inserts included.
    const std::vector<PersistentObject*>& objects(const Entity& entity) const;

    // The objects of a class that pass `where`, stably sorted by `before` when given.
    template<class T>
    QList<T*> fetch(const std::function<bool(const T&)>& where = {},
        const std::function<bool(const T&, const T&)>& before = {}) const
    {
        QList<T*> result;
        const auto& all = objects(T::entity());
        result.reserve(qsizetype(all.size()));
        for (PersistentObject* object : all) {
            T* typed = static_cast<T*>(object);
            if (!where || where(*typed))
                result.push_back(typed);
        }
        if (before)
            std::stable_sort(result.begin(), result.end(), [&](const T* a, const T* b) { return before(*a, *b); });
        return result;
    }

    template<class T>
    qsizetype count(const std::function<bool(const T&)>& where = {}) const
    {
        const auto& all = objects(T::entity());
        if (!where)
            return qsizetype(all.size());
        return std::count_if(all.begin(), all.end(), [&](PersistentObject* o) { return where(*static_cast<T*>(o)); });
    }

    // Reads one deferred attribute of every live object of a class that has not read it yet, in
    // one pass over the store: for work about to read it of each (a search, an index of all notes),
    // where reading on first use costs a query per object.
    // With a `limit`, reads at most that many (the first in the store's order); whether none waits
    // any more.
    bool readAhead(const Entity& entity, int attribute, qsizetype limit = -1);

    bool hasChanges() const;
    // Writes every change in one transaction. On failure the transaction is rolled back,
    // every change stays unsaved and `error` says why.
    bool save(QString* error = nullptr);

    UndoManager* undoManager() const { return m_undo; }
    void setUndoManager(UndoManager* undoManager);
    // Closes the undo step of the current event, so what follows is a step of its own.
    void processPendingChanges();

    // Saves on its own a short while after the first unsaved change, and at quit.
    void setAutosaveEnabled(bool enabled);
    bool autosaveEnabled() const { return m_autosaveEnabled; }
    void setAutosaveDelay(int milliseconds) { m_autosave.setInterval(milliseconds); }

Q_SIGNALS:
    void objectChanged(PersistentObject* object, int attribute);
    void objectInserted(PersistentObject* object);
    void objectRemoved(PersistentObject* object);
    void didSave();

private:
    friend class PersistentObject;
    friend class StoreDatabase;

    struct Table {
        const Entity* entity;
        std::vector<PersistentObject*> live; // ascending persistent id
        qint64 nextId = 1;
    };

    Table& tableOf(const Entity& entity);
    const Table& tableOf(const Entity& entity) const;
    int tableIndex(const Entity& entity) const;
    PersistentObject* insertObject(std::unique_ptr<PersistentObject> object);
    void attach(PersistentObject* object);
    void markPending(PersistentObject* object);
    void attributeChanged(PersistentObject* object, int attribute, QVariant old);
    void registerUndo(std::function<void()> action);
    // Loading: a stored object, live and saved.
    void adopt(std::unique_ptr<PersistentObject> object, qint64 id);
    void autosaveNow();

    std::vector<const Entity*> m_entities;
    std::vector<Table> m_tables;
    std::vector<std::unique_ptr<PersistentObject>> m_owned;
    std::vector<PersistentObject*> m_pending;
    StoreDatabase* m_database;
    QPointer<UndoManager> m_undo;
    QTimer m_autosave;
    bool m_autosaveEnabled = false;
};
