/*
 * Calls back whoever watches a sticky when one of its attributes changes. watch() finds or creates
 * one Hub per ModelContext, which listens to objectChanged and hands the attribute to the
 * callbacks stored under the sticky's identifier. A watch lasts until its owner is destroyed.
 */
#include "UI/StickyWatch.h"

#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace {

class Hub : public QObject {
public:
    explicit Hub(ModelContext& context) : QObject(&context)
    {
        // watch() finds the hub by this name, so the two must match; Hub declares no Q_OBJECT to
        // search by type.
        setObjectName(QStringLiteral("StickyWatch"));
        connect(&context, &ModelContext::objectChanged, this, &Hub::changed);
    }

    void add(const QUuid& id, QObject* owner, std::function<void(int)> callback)
    {
        m_watchers[id].append({owner, std::move(callback)});
        connect(owner, &QObject::destroyed, this, [this, id, owner] {
            auto found = m_watchers.find(id);
            if (found == m_watchers.end())
                return;
            // QPointers are already cleared when destroyed() is emitted, so the null test is what
            // finds this owner's entries.
            found->removeIf([owner](const Watcher& w) { return w.owner == owner || !w.owner; });
            if (found->isEmpty())
                m_watchers.erase(found);
        });
    }

private:
    struct Watcher {
        QPointer<QObject> owner;
        std::function<void(int)> callback;
    };

    void changed(PersistentObject* object, int attribute)
    {
        if (m_watchers.isEmpty())
            return;
        auto* sticky = dynamic_cast<Sticky*>(object);
        if (!sticky)
            return;
        const auto found = m_watchers.constFind(sticky->uuid());
        if (found == m_watchers.constEnd())
            return;
        // A callback may add or remove watchers.
        const QList<Watcher> watchers = *found;
        for (const Watcher& watcher : watchers) {
            // An earlier callback in this round may have destroyed the owner, whose entry the
            // copied list still holds.
            if (watcher.owner)
                watcher.callback(attribute);
        }
    }

    UuidHash<QList<Watcher>> m_watchers;
};

} // namespace

namespace StickyWatch {

void watch(AppModel& model, const QUuid& stickyID, QObject* owner, std::function<void(int)> callback)
{
    ModelContext& context = model.context();
    // The hub is the only child of the context with this name.
    auto* hub = static_cast<Hub*>(context.findChild<QObject*>(QStringLiteral("StickyWatch"), Qt::FindDirectChildrenOnly));
    // Created on first use and owned by the context, so the watches end with it.
    if (!hub)
        hub = new Hub(context);
    hub->add(stickyID, owner, std::move(callback));
}

} // namespace StickyWatch
