#pragma once

#include "Model/ModelServices.h"
#include "WidgetSnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class AppModel;
class WidgetNotice;

// The app's side of the exchange with the widget program: it publishes the Today list and what
// is still coming today into the shared container a short while after a change, asks the widgets
// to reload, and applies the ticks made in the Today widget. The two processes never call each
// other; they meet in the container's files and two notices. Main thread only.
class WidgetBridge : public QObject, public WidgetPublisher {
    Q_OBJECT
public:
    struct Services {
        AppModel* model = nullptr;
        // Heard when a widget has left an action file.
        WidgetNotice* actionPosted = nullptr;
        // Posted after a new snapshot was written.
        WidgetNotice* reloadTimelines = nullptr;
        // The shared container; WidgetShared::container when empty.
        std::function<std::optional<QString>()> container;
        // The current time; the app's clock when empty.
        std::function<QDateTime()> now;
        // Writes the snapshot; WidgetShared::write when empty. False when nothing was written.
        std::function<bool(const WidgetSnapshot&, const QString& folder)> write;
        // A test run: the bridge never starts.
        bool testing = false;
    };

    static constexpr int debounceMsecs = 400;
    // How long an action file that did not read is kept aside (as "*.json.rejected").
    static constexpr qint64 rejectedKeepSecs = 24 * 3600;
    // How soon a drain whose save failed is tried again; its files stay until a save lands.
    static constexpr int redrainMsecs = 5000;

    explicit WidgetBridge(Services services, QObject* parent = nullptr);

    // Once, at launch: unless in a test run or without a container, follows the day and the
    // widgets' notice, applies the actions left while the app was closed and publishes.
    void start();
    bool observing() const { return m_observing; }
    // A publish a short while after the last request; nothing while inactive.
    void schedulePublish() override;
    void cancelPendingPublish() { m_debounce.stop(); }
    bool publishPending() const { return m_debounce.isActive(); }
    // Writes a snapshot of now unless it shows nothing new since the last one written.
    void publish();
    // At quit: the pending publish, now.
    void flush();
    // Applies the pending widget actions to the Today items and removes their files once that is
    // saved; after a failed save the files stay and the drain is tried again a while later.
    void drain();
    bool redrainPending() const { return m_redrain.isActive(); }
    // The calendar day may have changed (midnight, a time-zone or clock change, waking): the
    // widgets get the new day's entries.
    void dayMayHaveChanged();

    const std::optional<WidgetSnapshot>& last() const { return m_last; }
    // Milliseconds until the bridge looks at the day again on its own; -1 while inactive.
    int msecsToDayCheck() const { return m_midnight.isActive() ? m_midnight.remainingTime() : -1; }

    // What the widgets are shown of the model at `now`; changes nothing.
    static WidgetSnapshot buildSnapshot(const AppModel& model, const QDateTime& now);

private:
    QDateTime now() const;
    std::optional<QString> container() const;
    void armMidnight();
    // Action files that do not decode are moved aside, so they are not read again on every load.
    void setAsideUndecodable(const QString& folder, const QStringList& undecodable);

    Services m_services;
    QPointer<AppModel> m_model;
    QTimer m_debounce;
    QTimer m_midnight;
    QTimer m_redrain;
    // Action files applied to the model whose save failed, kept until a save lands.
    QSet<QString> m_appliedUnsaved;
    std::optional<WidgetSnapshot> m_last;
    bool m_writeFailing = false;
    bool m_observing = false;
};
