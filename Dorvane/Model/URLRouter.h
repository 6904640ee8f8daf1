#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <optional>

class AppModel;
class CaptureOps;
class NoteOps;
class CapturedStickyService;
class Note;
class StickyOps;

// The "dorvane:" links: reading and checking them, and performing what they ask for (show a note,
// open capture, reveal a sticky, the tray, the settings, a new sticky). Reached through
// `AppModel::urlRouter`.
class URLRouter {
public:
    URLRouter(AppModel& model, StickyOps& stickies, NoteOps& notes, CaptureOps& capture);
    URLRouter(const URLRouter&) = delete;
    URLRouter& operator=(const URLRouter&) = delete;

    // Links longer than this are refused before they are parsed.
    static constexpr qsizetype maxURLLength = 64 * 1024;
    // How much of a "new" link's text is read, in user-perceived characters.
    static constexpr qsizetype maxURLTextLength = 2000;
    // A link as the sending and the receiving side both read it: Qt's tolerant parsing (a space
    // becomes "%20", a stray "%" becomes "%25"), with a scheme, at most `maxURLLength` bytes.
    // None for anything else.
    static std::optional<QUrl> readLink(const QString& text);
    // Whether `routeURL` serves the link: the "dorvane" scheme and one of its hosts.
    static bool canRoute(const QUrl& url);
    // The host of a link for the log; never the rest, which may be the user's own text.
    static QString hostForLog(const QUrl& url);
    // Performs the request of a "dorvane:" link; anything else is ignored and logged by its host.
    void routeURL(const QUrl& url);
    // "dorvane://note/" followed by the note's UUID in upper case.
    static QString noteLink(const QUuid& id);
    // Puts the note's link on the clipboard and says so in a toast.
    void copyNoteLink(const Note& note);
    // A UUID in its 8-4-4-4-12 form, either letter case; nothing for anything else.
    static std::optional<QUuid> parseUUID(QStringView text);
    // A "new" link's text: the first "text" item with "+" read as a space, cut and trimmed.
    static QString newStickyText(const QUrl& url);
    // The last segment of a link's path, as the router reads its argument.
    static QString lastPathComponent(const QUrl& url);
    // Who makes the sticky of a "new" link (the capture panel's toast); the model's own capture else.
    void setCapturedStickies(CapturedStickyService* maker) { m_capturedStickies = maker; }
    QDateTime lastURLSticky() const { return m_lastURLSticky; }
    void setLastURLSticky(const QDateTime& at) { m_lastURLSticky = at; }

private:
    // One stamp serves every request that creates content or takes focus: a second one within a
    // second of the last that passed is dropped.
    bool passURLRepeatGuard();

    AppModel& m_model;
    StickyOps& m_stickies;
    NoteOps& m_notes;
    CaptureOps& m_capture;
    CapturedStickyService* m_capturedStickies = nullptr;
    QDateTime m_lastURLSticky;
};
