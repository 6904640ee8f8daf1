/*
 * Holds the live objects of each entity in memory, tracks what changed, and writes the changes to
 * the database in one commit. New objects enter through insertObject() and stored ones through
 * adopt(); m_owned keeps both, also after removal, so the raw pointers in the tables, the pending
 * list and the undo actions stay valid. Insertions, removals and attribute changes pass through
 * markPending(), which arms the autosave timer. save() then uses each pending object's flags to
 * decide whether it needs writing.
 */
#include "ModelContext.h"

#include "StoreDatabase.h"
#include "Log.h"
#include "UndoManager.h"

#include <QCoreApplication>

#include <algorithm>

ModelContext::ModelContext(std::vector<const Entity*> entities, StoreDatabase* database, QObject* parent)
    : QObject(parent)
    , m_entities(std::move(entities))
    , m_database(database)
{
    for (const Entity* entity : m_entities)
        m_tables.push_back(Table{entity, {}, 1});
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(1000);
    connect(&m_autosave, &QTimer::timeout, this, &ModelContext::autosaveNow);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (m_autosaveEnabled)
                autosaveNow();
        });
}

ModelContext::~ModelContext()
{
    if (m_autosaveEnabled && hasChanges())
        autosaveNow();
}

// Entities are matched by address, not by name, so callers must pass the one static description
// each class returns.
int ModelContext::tableIndex(const Entity& entity) const
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i].entity == &entity)
            return int(i);
    }
    qFatal("store: %s is not in the model list", qPrintable(entity.name));
}

ModelContext::Table& ModelContext::tableOf(const Entity& entity)
{
    return m_tables[size_t(tableIndex(entity))];
}

const ModelContext::Table& ModelContext::tableOf(const Entity& entity) const
{
    return m_tables[size_t(tableIndex(entity))];
}

const std::vector<PersistentObject*>& ModelContext::objects(const Entity& entity) const
{
    return tableOf(entity).live;
}

namespace {
bool byId(const PersistentObject* a, const PersistentObject* b)
{
    return a->persistentId() < b->persistentId();
}
} // namespace

PersistentObject* ModelContext::insertObject(std::unique_ptr<PersistentObject> object)
{
    PersistentObject* raw = object.get();
    if (raw->m_context) {
        qCWarning(logApp) << "store: an object was inserted twice";
        return raw;
    }
    Table& table = tableOf(raw->entity());
    raw->m_context = this;
    raw->m_pk = table.nextId++;
    m_owned.push_back(std::move(object));
    attach(raw);
    return raw;
}

void ModelContext::attach(PersistentObject* object)
{
    Table& table = tableOf(object->entity());
    auto& live = table.live;
    // Undo may bring back an older object, so appending would break the id order remove() searches
    // by: 3 returns between 2 and 5.
    live.insert(std::upper_bound(live.begin(), live.end(), object, byId), object);
    object->m_live = true;
    markPending(object);
    registerUndo([this, object] { remove(object); });
    Q_EMIT objectInserted(object);
}

void ModelContext::remove(PersistentObject* object)
{
    if (!object || object->m_context != this || !object->m_live)
        return;
    auto& live = tableOf(object->entity()).live;
    auto it = std::lower_bound(live.begin(), live.end(), object, byId);
    if (it != live.end() && *it == object)
        live.erase(it);
    object->m_live = false;
    markPending(object);
    registerUndo([this, object] { attach(object); });
    Q_EMIT objectRemoved(object);
}

void ModelContext::removeAll(const Entity& entity)
{
    std::vector<PersistentObject*> gone;
    // Emptying the table and flagging every object before the first signal keeps slots from seeing
    // a half-cleared table; one undo action restores the whole group.
    gone.swap(tableOf(entity).live);
    if (gone.empty())
        return;
    for (PersistentObject* object : gone) {
        object->m_live = false;
        markPending(object);
    }
    registerUndo([this, gone] {
        for (PersistentObject* object : gone)
            attach(object);
    });
    for (PersistentObject* object : gone)
        Q_EMIT objectRemoved(object);
}

void ModelContext::markPending(PersistentObject* object)
{
    if (!object->m_pending) {
        object->m_pending = true;
        m_pending.push_back(object);
    }
    // A running timer is not restarted, so steady edits cannot postpone the save: changes at 0,
    // 400 and 900 ms are written together at about 1000 ms.
    if (m_autosaveEnabled && !m_autosave.isActive())
        m_autosave.start();
}

void ModelContext::registerUndo(std::function<void()> action)
{
    if (m_undo)
        m_undo->registerUndo(std::move(action));
}

void ModelContext::attributeChanged(PersistentObject* object, int attribute, QVariant old)
{
    // One bit per attribute, so an attribute's index must stay below 64; index 2 sets the mask's
    // value 4.
    object->m_changed |= quint64(1) << attribute;
    markPending(object);
    if (m_undo && m_undo->isUndoRegistrationEnabled())
        m_undo->registerUndo([object, attribute, old = std::move(old)] { object->setValue(attribute, old); });
    Q_EMIT objectChanged(object, attribute);
}

bool ModelContext::readAhead(const Entity& entity, int attribute, qsizetype limit)
{
    return !m_database || m_database->readEach(entity, attribute, tableOf(entity).live, limit);
}

// Takes in an object already stored, so it is neither pending nor undoable. It appends without
// sorting, so rows must arrive in ascending id order. Adopting id 7 moves nextId to at least 8.
void ModelContext::adopt(std::unique_ptr<PersistentObject> object, qint64 id)
{
    PersistentObject* raw = object.get();
    Table& table = tableOf(raw->entity());
    raw->m_context = this;
    raw->m_pk = id;
    raw->m_live = true;
    raw->m_inDb = true;
    table.live.push_back(raw);
    table.nextId = std::max(table.nextId, id + 1);
    m_owned.push_back(std::move(object));
}

namespace {
// An object inserted and removed between two saves has inDb and live both false and needs no
// write, whatever its changed bits; a stored one that was removed differs in the two and does.
bool isChange(bool inDb, bool live, quint64 changed)
{
    return inDb != live || (live && changed);
}
} // namespace

bool ModelContext::hasChanges() const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [](const PersistentObject* o) {
        return isChange(o->m_inDb, o->m_live, o->m_changed);
    });
}

bool ModelContext::save(QString* error)
{
    std::vector<PersistentObject*> changes;
    for (PersistentObject* object : m_pending) {
        if (isChange(object->m_inDb, object->m_live, object->m_changed))
            changes.push_back(object);
    }
    if (!changes.empty()) {
        // Model-list order, then store order: the same statements for the same changes.
        std::sort(changes.begin(), changes.end(), [this](const PersistentObject* a, const PersistentObject* b) {
            const int ta = tableIndex(a->entity());
            const int tb = tableIndex(b->entity());
            return ta != tb ? ta < tb : a->persistentId() < b->persistentId();
        });
        // A failed commit returns before any flag is cleared, so the same changes stay pending for
        // a later save.
        if (m_database && !m_database->commit(changes, error))
            return false;
    }
    for (PersistentObject* object : m_pending) {
        object->m_inDb = object->m_live;
        object->m_changed = 0;
        object->m_pending = false;
    }
    m_pending.clear();
    m_autosave.stop();
    // Sent after the pending list is cleared, so a change made in a slot is marked pending afresh.
    if (!changes.empty())
        Q_EMIT didSave();
    return true;
}

void ModelContext::setUndoManager(UndoManager* undoManager)
{
    m_undo = undoManager;
}

void ModelContext::processPendingChanges()
{
    if (m_undo)
        m_undo->closeImplicitGroup();
}

void ModelContext::setAutosaveEnabled(bool enabled)
{
    m_autosaveEnabled = enabled;
    // Disabling stops only the timer; changes stay pending, and enabling again starts the wait for
    // them.
    if (!enabled)
        m_autosave.stop();
    else if (hasChanges())
        m_autosave.start();
}

void ModelContext::autosaveNow()
{
    if (!hasChanges())
        return;
    QString error;
    if (!save(&error))
        qCWarning(logApp, "save failed: %s", qPrintable(error));
}
