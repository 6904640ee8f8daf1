#include "System/WidgetBridge.h"

#include "AlertState.h"
#include "CheckItem.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/PlanOps.h"
#include "Model/TodayOps.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "WidgetNotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// Same content: `generated` takes no part.
bool showsTheSame(const WidgetSnapshot& a, const WidgetSnapshot& b)
{
    return a.today == b.today && a.upNext == b.upNext;
}

// Well past midnight, so a look lands on the new day whatever the timer's slack.
constexpr qint64 afterMidnightMsecs = 1000;
// A timer cannot wait longer; the look is then repeated.
constexpr qint64 maxWaitMsecs = 6 * 3600 * 1000;

} // namespace

WidgetBridge::WidgetBridge(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_model(m_services.model)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMsecs);
    // A burst of requests ends in one publish; a stopped timer never fires, so a superseded
    // request never publishes.
    connect(&m_debounce, &QTimer::timeout, this, &WidgetBridge::publish);
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &WidgetBridge::dayMayHaveChanged);
    m_redrain.setSingleShot(true);
    m_redrain.setInterval(redrainMsecs);
    connect(&m_redrain, &QTimer::timeout, this, &WidgetBridge::drain);
}

QDateTime WidgetBridge::now() const
{
    return m_services.now ? m_services.now() : Clock::now();
}

std::optional<QString> WidgetBridge::container() const
{
    return m_services.container ? m_services.container() : WidgetShared::container();
}

void WidgetBridge::start()
{
    if (m_observing || m_services.testing || !m_model || !container())
        return;
    m_observing = true;
    if (m_services.actionPosted)
        connect(m_services.actionPosted, &WidgetNotice::received, this, &WidgetBridge::drain);
    armMidnight();
    // Ticks made while the app was closed.
    drain();
    schedulePublish();
}

void WidgetBridge::schedulePublish()
{
    if (!m_observing)
        return;
    m_debounce.start(); // restarts a pending one
}

void WidgetBridge::flush()
{
    if (!m_observing)
        return;
    m_debounce.stop();
    publish();
}

void WidgetBridge::dayMayHaveChanged()
{
    if (!m_observing)
        return;
    armMidnight();
    schedulePublish();
}

void WidgetBridge::armMidnight()
{
    if (!m_model)
        return;
    const Calendar& calendar = m_model->calendar();
    const QDateTime current = now();
    const QDateTime midnight = calendar.startOfDay(calendar.addDays(current, 1));
    m_midnight.start(int(std::clamp<qint64>(current.msecsTo(midnight) + afterMidnightMsecs, afterMidnightMsecs, maxWaitMsecs)));
}

void WidgetBridge::publish()
{
    if (!m_model)
        return;
    const WidgetSnapshot snap = buildSnapshot(*m_model, now());
    if (m_last && showsTheSame(*m_last, snap))
        return;
    const std::optional<QString> folder = container();
    const bool written = folder
        && (m_services.write ? m_services.write(snap, *folder)
                             : WidgetShared::write(snap, WidgetShared::snapshotFile, folder));
    // A failed write is tried again at every publish, since the widgets still show the old
    // snapshot and nothing may claim otherwise; it is said once until a write lands.
    if (!written) {
        if (!m_writeFailing)
            qCWarning(logApp, "widgets: snapshot not written to %s", qUtf8Printable(folder.value_or(QStringLiteral("(no container)"))));
        m_writeFailing = true;
        return;
    }
    m_writeFailing = false;
    m_last = snap;
    if (m_services.reloadTimelines)
        m_services.reloadTimelines->post();
    qCInfo(logApp, "widgets: snapshot %ld today, %ld up next", long(snap.today.size()), long(snap.upNext.size()));
}

void WidgetBridge::drain()
{
    if (!m_model)
        return;
    const std::optional<QString> folder = container();
    if (!folder)
        return;
    // One look at the mailbox: every file is read once, for both lists.
    const WidgetShared::MailboxScan scan = WidgetShared::scanMailbox(folder);
    setAsideUndecodable(*folder, scan.undecodable);
    if (scan.pending.isEmpty())
        return;
    // Files kept after a failed save were applied already: applying them again would undo what
    // the user changed in the app since.
    QList<WidgetShared::Pending> fresh;
    for (const WidgetShared::Pending& entry : scan.pending) {
        if (!m_appliedUnsaved.contains(entry.url))
            fresh.append(entry);
    }
    if (!fresh.isEmpty()) {
        // Applied in order, only the last action of each item counts; the items change together,
        // so the views hear of them once however many files there were.
        QHash<QUuid, bool> last;
        for (const WidgetShared::Pending& entry : std::as_const(fresh))
            last.insert(entry.action.id, entry.action.done);
        QList<std::pair<TodayItem*, bool>> changes;
        for (TodayItem* item : m_model->today()) {
            const auto found = last.constFind(item->uuid());
            if (found != last.cend() && item->done() != *found) {
                changes.append({item, *found});
                // The first item of an id is the one an action names.
                last.erase(found);
            }
        }
        m_model->todayOps().setTodayItemsDone(changes);
        // The next publish writes even when the content is what was last written.
        m_last.reset();
        m_model->deskChanged();
    }
    // The files are the only stored copy of the ticks until the model is saved: they go only
    // after a save that landed, so quitting, crashing or a full disk in between loses nothing.
    m_model->saveNow();
    // A failed save keeps what it could not store pending.
    if (m_model->context().hasChanges()) {
        for (const WidgetShared::Pending& entry : std::as_const(fresh))
            m_appliedUnsaved.insert(entry.url);
        m_redrain.start();
        return;
    }
    m_redrain.stop();
    WidgetShared::removeTaken(scan.pending);
    m_appliedUnsaved.clear();
}

void WidgetBridge::setAsideUndecodable(const QString& folder, const QStringList& undecodable)
{
    const QString box = folder + u'/' + WidgetShared::actionsDir;
    const QFileInfo boxInfo(box);
    if (boxInfo.isSymLink() || !boxInfo.isDir())
        return;
    // What was set aside is kept a while for a look, then goes; only the names made here.
    const QDateTime moment = now();
    const QStringList asideNames = QDir(box).entryList({QStringLiteral("*.json.rejected")},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    for (const QString& name : asideNames) {
        const QString path = box + u'/' + name;
        if (QFileInfo(path).lastModified().secsTo(moment) > rejectedKeepSecs)
            QFile::remove(path);
    }
    int setAside = 0;
    int stuck = 0;
    QString example;
    for (const QString& path : undecodable) {
        // No longer ".json", so no load reads it again; kept for a look.
        const QString aside = path + QStringLiteral(".rejected");
        QFile::remove(aside);
        if (example.isEmpty())
            example = QFileInfo(path).fileName();
        if (QFile::rename(path, aside))
            ++setAside;
        else
            ++stuck;
    }
    // One line per drain, however many files.
    if (setAside > 0)
        qCWarning(logApp, "widgets: %d action files do not read (%s first); moved aside", setAside, qUtf8Printable(example));
    if (stuck > 0)
        qCWarning(logApp, "widgets: %d action files do not read and could not be moved aside", stuck);
}

WidgetSnapshot WidgetBridge::buildSnapshot(const AppModel& model, const QDateTime& now)
{
    using Kind = WidgetSnapshot::UpNext::Kind;
    WidgetSnapshot snap;
    snap.generated = now;
    for (const TodayItem* item : model.today())
        snap.today.append({item->uuid(), item->text(), item->done()});

    QList<WidgetSnapshot::UpNext> raw;
    for (const Sticky* sticky : model.stickies()) {
        const QString title = model.displayTitle(*sticky);
        const QUuid id = sticky->uuid();
        if (const std::optional<QDateTime> due = sticky->due()) {
            const bool fired = sticky->stageRaw() == AlertState::rawValue(AlertState::Stage::fired);
            raw.append({id, title, *due, fired ? Kind::ringing : Kind::reminder, id});
        }
        if (sticky->timerRang())
            raw.append({id, title, now, Kind::ringing, id});
        else if (const std::optional<QDateTime> end = sticky->timerEnd())
            raw.append({id, title, *end, Kind::timer, id});
    }
    const Calendar& calendar = model.calendar();
    if (const Sticky* plan = model.planOps().planSticky(calendar.startOfDay(now))) {
        for (const CheckItem& item : plan->items()) {
            if (!item.done && !item.text.isEmpty() && item.at)
                raw.append({item.id, item.text, *item.at, Kind::plan, plan->uuid()});
        }
    }
    snap.upNext = WidgetSnapshot::selectUpNext(raw, now, now, calendar);
    return snap;
}
