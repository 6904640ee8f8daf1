#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Note;
class Pad;
class Sticky;
struct ToastMessage;

// What the app model asks of the parts of the app that sit above it. Each is set on the
// model by whoever owns the real thing (the desk controller, the alert centre, ...); the
// model skips a call when its service is not set. Owners clear their pointer before they go.

class DeskService {
public:
    virtual ~DeskService() = default;
    virtual void syncPanels(bool animated) = 0;
    virtual void restack() = 0;
    // A sheet is replaced by its pad.
    virtual void bringToFront(const QUuid& id) = 0;
    virtual void focus(const QUuid& stickyID) = 0;
    virtual std::optional<QUuid> keyStickyID() const = 0;
    virtual void animateIn(const QUuid& stickyID) = 0;
    virtual void peelOff(const QUuid& stickyID, std::function<void()> completion) = 0;
    virtual void startRenamingPad(const QUuid& padID) = 0;
    virtual void showReminderMenu(const QUuid& stickyID) = 0;
    // Window content rectangles in stored coordinates.
    virtual QRectF stickyFrame(Sticky& sticky) = 0;
    virtual QRectF padFrame(Pad& pad) = 0;
    virtual void saveFrames() = 0;
    virtual void refitToScreens() = 0;
};

class AlertService {
public:
    virtual ~AlertService() = default;
    // Rebuilds the pending system notifications shortly after the last request.
    virtual void scheduleReschedule() = 0;
    virtual void revealSticky(const QUuid& stickyID) = 0;
    // Removes the sticky's notifications from the desktop's list; `thread` is its UUID text.
    virtual void clearDelivered(const QString& thread) = 0;
    // Asks for notification permission when it was never decided; answers later.
    virtual void ensureAuthorization() = 0;
};

// The search index of notes, rebuilt a while after the last change.
class SearchIndexService {
public:
    virtual ~SearchIndexService() = default;
    virtual void scheduleReindex() = 0;
    // A rebuild now, for changes that must leave the index at once (a note locked).
    virtual void reindexNow() = 0;
    // Takes the note out of the index before returning, so no search finds it from then on.
    virtual void withhold(const QUuid& note) = 0;
};

// The app's side of the widget exchange.
class WidgetPublisher {
public:
    virtual ~WidgetPublisher() = default;
    virtual void schedulePublish() = 0;
};

// The document controller of the note open in the editor.
class EditorDocument {
public:
    virtual ~EditorDocument() = default;
    virtual Note* note() const = 0;
    // Writes pending typing into the note.
    virtual void flush() = 0;
    // Takes the note's stored blocks when they differ from the editor's.
    virtual void reload() = 0;
    // Where the block stands in the note's blocks; none when it is gone. A document that
    // holds no blocks of its own (a test's stand-in) keeps these defaults.
    virtual std::optional<int> blockIndex(const QUuid&) const { return std::nullopt; }
    // Each writes pending typing first and is one undo step of the note when it changes anything.
    virtual void setDatabaseView(const QString& /*undoName*/, const std::optional<QUuid>& /*focus*/,
        std::optional<int> /*caret*/, int /*index*/, const QString& /*view*/)
    {
    }
    virtual void removeBlock(const QString& /*undoName*/, const std::optional<QUuid>& /*focus*/,
        std::optional<int> /*caret*/, int /*index*/)
    {
    }
};

// The look of the whole app, which the widget layers own.
class AppearanceService {
public:
    virtual ~AppearanceService() = default;
    // Whether the app's palette is dark now.
    virtual bool looksDark() const = 0;
    // Applies the "appearance" setting to the whole application.
    virtual void applyAppearance() = 0;
};

class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;
    virtual void show(const ToastMessage& toast) = 0;
};
