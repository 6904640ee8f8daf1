#include "WidgetHost.h"

#include "ToggleTodayIntent.h"
#include "TodayView.h"
#include "UpNextView.h"
#include "WidgetGallery.h"
#include "WidgetLog.h"
#include "WidgetNotice.h"
#include "WidgetWindow.h"
#include "WindowSystem.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// Timers wait at most this long; a longer wait is taken in steps.
constexpr qint64 maxWaitMsecs = 3600 * 1000;

int waitUntil(const QDateTime& now, const QDateTime& at)
{
    return int(std::clamp<qint64>(now.msecsTo(at), 0, maxWaitMsecs));
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

WidgetHost::WidgetHost(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (m_services.placementsPath.isEmpty())
        m_services.placementsPath = WidgetPlacements::defaultPath();
    m_nextEntry.setSingleShot(true);
    // Never early: the entry at an up-next time must no longer count that entry as ahead.
    m_nextEntry.setTimerType(Qt::PreciseTimer);
    connect(&m_nextEntry, &QTimer::timeout, this, [this] {
        // A timer that woke early (a long wait in steps) waits again.
        if (m_entry + 1 < m_timeline.entries.size() && now() < m_timeline.entries[m_entry + 1].date)
            showEntry(m_entry);
        else
            showEntry(m_entry + 1);
    });
    m_reload.setSingleShot(true);
    connect(&m_reload, &QTimer::timeout, this, [this] {
        if (now() < m_timeline.reloadAt)
            m_reload.start(waitUntil(now(), m_timeline.reloadAt));
        else
            reload();
    });
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &WidgetHost::updateCountdowns);
    if (m_services.reloadTimelines) {
        // A reload reads every pending action file: notices that come in a burst, or while one
        // is busy, make one more reload rather than one each.
        auto* coalesced = new QTimer(this);
        coalesced->setSingleShot(true);
        coalesced->setInterval(0);
        connect(coalesced, &QTimer::timeout, this, &WidgetHost::reload);
        connect(m_services.reloadTimelines, &WidgetNotice::received, coalesced, qOverload<>(&QTimer::start));
    }
}

WidgetHost::~WidgetHost()
{
    for (const QPointer<WidgetWindow>& window : std::as_const(m_windows))
        delete window.data();
    delete m_gallery.data();
}

QDateTime WidgetHost::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

Calendar WidgetHost::calendar() const
{
    return m_services.calendar ? m_services.calendar() : Calendar(QTimeZone::systemTimeZone(), QLocale::system());
}

std::optional<QString> WidgetHost::container() const
{
    return m_services.container ? m_services.container() : WidgetShared::container();
}

QList<WidgetWindow*> WidgetHost::windows() const
{
    QList<WidgetWindow*> shown;
    for (const QPointer<WidgetWindow>& window : m_windows)
        shown.append(window.data());
    return shown;
}

void WidgetHost::start()
{
    m_placements = WidgetPlacements::load(m_services.placementsPath);
    for (const WidgetPlacement& placement : std::as_const(m_placements))
        makeWindow(placement);
    if (m_services.widgetsChanged)
        m_services.widgetsChanged(!m_placements.isEmpty());
    reload();
}

void WidgetHost::reload()
{
    const QDateTime current = now();
    m_timeline = SnapshotProvider::timeline(container(), current, calendar());
    m_reload.start(waitUntil(current, m_timeline.reloadAt));
    showEntry(0);
}

void WidgetHost::showEntry(qsizetype index)
{
    if (index >= m_timeline.entries.size()) {
        reload();
        return;
    }
    m_entry = index;
    const SnapshotEntry& entry = m_timeline.entries[index];
    m_shownDate = entry.date;
    const WidgetSnapshot& snap = entry.snapshot;
    // One line per entry drawn: what the widgets show, for a look at what the user saw.
    qCInfo(logWidgets, "widgets: showing %ld today (%d done), %ld up next", long(snap.today.size()), snap.doneCount(),
           long(snap.upcoming(entry.date, int(snap.upNext.size())).size()));
    const Calendar cal = calendar();
    bool countsDown = false;
    for (const QPointer<WidgetWindow>& window : std::as_const(m_windows)) {
        if (!window)
            continue;
        window->view()->setCalendar(cal);
        window->view()->setEntry(entry.snapshot, entry.date);
        if (auto* upNext = qobject_cast<UpNextView*>(window->view()))
            countsDown = countsDown || upNext->countsDown();
    }
    if (countsDown)
        m_countdown.start();
    else
        m_countdown.stop();
    if (index + 1 < m_timeline.entries.size())
        m_nextEntry.start(waitUntil(now(), m_timeline.entries[index + 1].date));
    else
        m_nextEntry.stop();
}

void WidgetHost::updateCountdowns()
{
    const QDateTime current = now();
    for (const QPointer<WidgetWindow>& window : std::as_const(m_windows)) {
        if (window && qobject_cast<UpNextView*>(window->view()))
            window->view()->setClock(current);
    }
}

void WidgetHost::makeWindow(const WidgetPlacement& placement)
{
    WidgetView* view = nullptr;
    if (placement.kind == QLatin1StringView(TodayView::kind))
        view = new TodayView(placement.family);
    else
        view = new UpNextView(placement.family);
    view->setCalendar(calendar());
    connect(view, &WidgetView::tickRequested, this, &WidgetHost::tick);
    connect(view, &WidgetView::linkActivated, this, &WidgetHost::open);
    auto* window = new WidgetWindow(view, m_services.windows);
    connect(window, &WidgetWindow::moved, this, [this, window](const QPoint& topLeft) {
        const qsizetype index = m_windows.indexOf(window);
        if (index < 0)
            return;
        m_placements[index].topLeft = topLeft;
        if (QScreen* screen = window->screen())
            m_placements[index].screen = screen->name();
        keepPlacements();
    });
    connect(window, &WidgetWindow::removeRequested, this, [this, window] { removeWindow(window); });
    // Kept inside the screen it was on, in case that screen shrank or is gone.
    const QRect area = screenNamed(placement.screen) ? screenNamed(placement.screen)->availableGeometry() : QRect();
    QPoint topLeft = placement.topLeft;
    if (area.isValid()) {
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - window->width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - window->height())));
    }
    window->move(topLeft);
    m_windows.append(window);
    window->show();
}

void WidgetHost::removeWindow(WidgetWindow* window)
{
    const qsizetype index = m_windows.indexOf(window);
    if (index < 0)
        return;
    m_windows.removeAt(index);
    m_placements.removeAt(index);
    window->hide();
    window->deleteLater();
    keepPlacements();
    if (m_services.widgetsChanged)
        m_services.widgetsChanged(!m_placements.isEmpty());
}

void WidgetHost::add(const QString& kind, WidgetFamily family)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // A desk too full for it: a step down and to the right of the last one.
    const int step = 24 * int(m_placements.size() % 10);
    const QPoint topLeft = freePlace(WidgetFamilies::size(family), area).value_or(area.topLeft() + QPoint(20 + step, 20 + step));
    const WidgetPlacement placement{kind, family, screen ? screen->name() : QString(), topLeft};
    m_placements.append(placement);
    makeWindow(placement);
    keepPlacements();
    if (m_services.widgetsChanged)
        m_services.widgetsChanged(true);
    showEntry(m_entry);
}

std::optional<QPoint> WidgetHost::freePlace(const QSize& size, const QRect& area) const
{
    // Kept clear between a new widget and whatever is already there.
    constexpr int gap = 12;
    QList<QRect> taken;
    for (const QPointer<WidgetWindow>& window : m_windows) {
        if (window)
            taken.append(window->geometry());
    }
    if (m_services.windows)
        taken += m_services.windows->deskWindowFrames(QString::fromLatin1(appWindowClass));
    // The places worth trying: the area's corner, and just right of or below something taken.
    const QPoint start = area.topLeft() + QPoint(20, 20);
    QList<int> columns{start.x()};
    QList<int> rows{start.y()};
    for (const QRect& rect : std::as_const(taken)) {
        columns.append(rect.right() + 1 + gap);
        rows.append(rect.bottom() + 1 + gap);
    }
    std::sort(columns.begin(), columns.end());
    std::sort(rows.begin(), rows.end());
    for (const int x : std::as_const(columns)) {
        for (const int y : std::as_const(rows)) {
            const QRect candidate(QPoint(x, y), size);
            if (x < start.x() || y < start.y() || !area.contains(candidate))
                continue;
            const QRect clear = candidate.adjusted(-gap, -gap, gap, gap);
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRect& rect) { return rect.intersects(clear); }))
                return candidate.topLeft();
        }
    }
    return std::nullopt;
}

void WidgetHost::keepPlacements()
{
    QString error;
    if (!WidgetPlacements::save(m_placements, m_services.placementsPath, &error))
        qCWarning(logWidgets, "widgets: places not kept: %s", qUtf8Printable(error));
}

void WidgetHost::tick(const QUuid& item, bool done)
{
    ToggleTodayIntent::make(item, done).perform(container(), now(), m_services.actionPosted);
    // The pending action is laid over the snapshot, so the tick shows at once.
    reload();
}

void WidgetHost::open(const QUrl& url)
{
    if (m_services.openURL)
        m_services.openURL(url);
    else
        QDesktopServices::openUrl(url);
}

void WidgetHost::showGallery()
{
    if (!m_gallery) {
        const QDateTime current = now();
        m_gallery = new WidgetGallery(SnapshotProvider::entry(container(), current, true).snapshot);
        m_gallery->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_gallery, &WidgetGallery::chosen, this, [this](const QString& kind, WidgetFamily family) {
            add(kind, family);
            if (m_gallery)
                m_gallery->close();
        });
    }
    // On the screen the pointer is on, whole, and above the floating stickies.
    if (!m_gallery->isVisible()) {
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            m_gallery->fitInto(screen->availableGeometry());
    }
    // The level goes on before the window is first mapped: a window manager reads it once, when
    // it takes the window in, and a request sent while it does so can go unheard.
    if (m_services.windows) {
        m_gallery->winId();
        m_services.windows->setLevel(m_gallery->windowHandle(), WindowSystem::Level::Floating);
    }
    m_gallery->show();
    m_gallery->raise();
    m_gallery->activateWindow();
}

WidgetGallery* WidgetHost::gallery() const
{
    return m_gallery.data();
}
