#pragma once

#include "Calendar.h"
#include "SnapshotProvider.h"
#include "WidgetPlacements.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class WidgetGallery;
class WidgetNotice;
class WidgetWindow;
class WindowSystem;

// Shows the placed widgets and follows their timeline: each entry is drawn at its moment, a new
// timeline is read at its reload date, when the app says it wrote a snapshot, right after a tick
// and on waking. Keeps the widgets' places. Main thread only.
class WidgetHost : public QObject {
    Q_OBJECT
public:
    // The app's windows as the window system names them (the class Qt gives them is the app's
    // application name): its stickies, pads and desk cards are the ones kept out of the task bar.
    static constexpr char appWindowClass[] = "dorvane";

    struct Services {
        WindowSystem* windows = nullptr;
        // Posted after a tick; the app applies it.
        WidgetNotice* actionPosted = nullptr;
        // Heard when the app wrote a new snapshot.
        WidgetNotice* reloadTimelines = nullptr;
        // The shared container; WidgetShared::container when empty.
        std::function<std::optional<QString>()> container;
        std::function<QDateTime()> now; // the system clock when empty
        std::function<Calendar()> calendar; // the system's zone and locale when empty
        QString placementsPath; // WidgetPlacements::defaultPath() when empty
        // Opens a link of the app; QDesktopServices when empty.
        std::function<void(const QUrl&)> openURL;
        // Told whether any widget is placed at the start and whenever one is added or removed.
        std::function<void(bool widgetsPlaced)> widgetsChanged;
    };

    explicit WidgetHost(Services services, QObject* parent = nullptr);
    ~WidgetHost() override;

    // Places the saved widgets and reads the timeline.
    void start();
    // Reads the snapshot again and draws its first entry.
    void reload();
    // Places a new widget on the primary screen, where it covers no other widget and none of the
    // app's desk windows, and keeps it.
    void add(const QString& kind, WidgetFamily family);
    void showGallery();

    const QList<WidgetPlacement>& placements() const { return m_placements; }
    QList<WidgetWindow*> windows() const;
    const SnapshotTimeline& timeline() const { return m_timeline; }
    // The moment the widgets are drawn for.
    const QDateTime& shownDate() const { return m_shownDate; }
    WidgetGallery* gallery() const;

private:
    QDateTime now() const;
    Calendar calendar() const;
    std::optional<QString> container() const;
    void makeWindow(const WidgetPlacement& placement);
    // The first free place for a widget of `size` in `area`, column by column from the top left.
    std::optional<QPoint> freePlace(const QSize& size, const QRect& area) const;
    void removeWindow(WidgetWindow* window);
    void keepPlacements();
    // Draws the timeline's entry at `index` and sets the timer for the next one.
    void showEntry(qsizetype index);
    void tick(const QUuid& item, bool done);
    void open(const QUrl& url);
    void updateCountdowns();

    Services m_services;
    QList<WidgetPlacement> m_placements;
    QList<QPointer<WidgetWindow>> m_windows; // one per placement, same order
    SnapshotTimeline m_timeline;
    qsizetype m_entry = 0;
    QDateTime m_shownDate;
    QTimer m_nextEntry;
    QTimer m_reload;
    QTimer m_countdown;
    QPointer<WidgetGallery> m_gallery;
};
