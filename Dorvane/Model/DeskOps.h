#pragma once

#include "Screens.h"
#include "UuidKey.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class AppModel;
class DeskChromeService;
class DesktopSet;
struct DeviceState;

// The desk as a whole: hiding it, presentation mode, the active set and its members, the windows'
// z order and frames, the tidy-up, the desktop sets and the free place for a new window. Reached
// through `AppModel::deskOps`.
class DeskOps {
public:
    explicit DeskOps(AppModel& model);
    DeskOps(const DeskOps&) = delete;
    DeskOps& operator=(const DeskOps&) = delete;

    void setDeskChrome(DeskChromeService* chrome) { m_deskChrome = chrome; }
    DeskChromeService* deskChrome() const { return m_deskChrome; }

    void toggleHidden();
    // `automatic` only when the presentation watcher switches.
    void setPresentation(bool on, bool automatic);
    bool isShownOnDesk(const QUuid& id) const;
    DesktopSet* activeSet() const;
    void addToActiveSet(const QUuid& id);
    void bringToFront(const QUuid& id);
    // A desk window's content rectangle in stored coordinates and its screen's display identifier.
    void recordFrame(const QUuid& id, const std::optional<QString>& display, const QRectF& rect);
    void foldSpreadPads();
    // Tops the desk's z order; written to disk with the next save.
    void raiseOnDesk(const QUuid& id);

    // Loose stickies and pads shown on the desk, in columns along each screen's right edge.
    // Not undoable.
    void tidy();
    // The screen holding the largest part of the rectangle; ties and misses go to the earlier screen.
    std::optional<Screens::Screen> bestScreen(const QRectF& rect) const;

    // Switches the desk to the set; by hand it also brings a hidden desk back. None: nothing.
    void applySet(const std::optional<QUuid>& id, bool fromFocus);
    // The set at that place in `sets()`; nothing past the end.
    void applySetNumber(int position);
    // What is on the desk now becomes a new set, the active one.
    void saveCurrentSet();
    // The set standing for the whole desk stays.
    void deleteSet(DesktopSet& set);
    // The shown shortcut of a named hot key, empty when it has none.
    void setHotKeyText(std::function<QString(const QString& name)> text) { m_hotKeyText = std::move(text); }

    // What a new sticky must not cover besides the desk's windows: the title bar, menu bar and
    // header of the windows the user works in, in stored coordinates.
    void setKeepClearAreas(std::function<QList<QRectF>()> areas) { m_keepClear = std::move(areas); }
    // What a new sticky covers only where the screen has no other free place: the desk cards and
    // the windows the user works in, whole, in stored coordinates.
    void setCoverLastAreas(std::function<QList<QRectF>()> areas) { m_coverLast = std::move(areas); }
    // The free place nearest `wanted` inside `visible` (stored coordinates) that covers no desk
    // window, no card and nothing the user works in; where there is none, the nearest that covers
    // no desk window and none of the working windows' bars; `wanted` itself on a full screen.
    // `itself` (a card being moved) is not in its own way.
    QRectF clearPlaceOnDesk(const QRectF& wanted, const QRectF& visible, const QRectF& itself = {}) const;
    // The same for the window `id` (left out of the windows to keep clear of) on the desk state
    // `device`; on a full screen `wanted`, moved off any sticky that lies exactly there.
    QRectF clearPlaceFor(const QUuid& id, const QRectF& wanted, const QRectF& visible, const DeviceState& device,
                         const QRectF& itself = {}) const;

    // The desk's windows on `visible` that lie on `area` (stored coordinates) move to the free
    // place nearest them that covers neither it nor anything a new sticky keeps clear of; those
    // without one stay.
    void moveOff(const QRectF& area, const QRectF& visible);

private:
    // Loose stickies, then pads, that are on the desk now.
    QList<QUuid> shownOnDesk() const;
    // The desk's windows but `id` as the desk shows them on `visible`, in stored coordinates.
    QList<QRectF> deskFrames(const QUuid& id, const QRectF& visible, const DeviceState& device) const;

    AppModel& m_model;
    DeskChromeService* m_deskChrome = nullptr;
    std::function<QString(const QString&)> m_hotKeyText;
    std::function<QList<QRectF>()> m_keepClear;
    std::function<QList<QRectF>()> m_coverLast;
    // The decoded members of the active set, kept while its stored list is the same bytes:
    // the desk asks once per window on every sync.
    struct MembersCache {
        QByteArray data;
        UuidSet members;
    };
    mutable std::optional<MembersCache> m_membersCache;
};
