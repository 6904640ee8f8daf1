/*
 * Checks a link, takes it apart and hands it to the part of the app that its host names. In
 * routeURL, canRoute comes first, then the host and the last path component are read, and then one
 * branch acts. All branches but the sticky one ask passURLRepeatGuard, and they share its one
 * timestamp, so a link of one kind can hold back a link of another. The capture panel, alerts,
 * status item and settings opener may be absent, and their links then do nothing.
 */
#include "Model/URLRouter.h"

#include "Capture.h"
#include "Graphemes.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/CapturePanelService.h"
#include "Model/CapturedStickyService.h"
#include "Model/NoteOps.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StatusItemService.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Pad.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <limits>

namespace {

// The gap must be longer than this: a link exactly 1000 ms after the last accepted one is still
// refused.
constexpr qint64 kRepeatGuardMs = 1000;

// Outside text may carry NULs and other controls that no sticky or window title should hold.
QString withoutControls(QString text)
{
    // Tabs and newlines stay as part of the text. A carriage return is a control too, so "a\r\nb"
    // becomes "a\nb".
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control && c != u'\t' && c != u'\n'; });
    return text;
}

} // namespace

// The last link starts out far in the past, so the first one always passes. Half the minimum is
// used because the distance from the minimum itself to any time after 1970 would not fit in 64
// bits.
URLRouter::URLRouter(AppModel& model, StickyOps& stickies, NoteOps& notes, CaptureOps& capture)
    : m_model(model)
    , m_stickies(stickies)
    , m_notes(notes)
    , m_capture(capture)
    , m_lastURLSticky(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, Qt::UTC))
{
}

std::optional<QUuid> URLRouter::parseUUID(QStringView text)
{
    // QUuid::fromString also takes other spellings, such as one in braces, so the exact form is
    // checked first.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // A null id can mean a failed parse or the id written as all zeros; comparing the text keeps
    // the second as a valid result.
    return id.isNull() && text != u"00000000-0000-0000-0000-000000000000" ? std::nullopt : std::optional<QUuid>(id);
}

QString URLRouter::noteLink(const QUuid& id)
{
    // Written in upper case; parseUUID reads either case.
    return QStringLiteral("dorvane://note/") + id.toString(QUuid::WithoutBraces).toUpper();
}

QString URLRouter::lastPathComponent(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    // Stopping at one character keeps the root as "/". So "/a/b/" gives "b", "//" gives "/", and a
    // path without any slash comes back whole.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString URLRouter::newStickyText(const QUrl& url)
{
    if (!url.hasQuery())
        return {};
    // A plus sign stands for a space; one meant as such arrives percent-encoded.
    QString query = url.query(QUrl::FullyEncoded);
    // This must happen while the query is still encoded: "a+b%2Bc" becomes "a%20b%2Bc" and then
    // reads "a b+c". After decoding, the two kinds of plus could not be told apart.
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    const QUrlQuery items(query);
    for (const auto& [name, value] : items.queryItems(QUrl::FullyDecoded)) {
        // The first "text" item wins, even when it is empty. Controls are removed before the cut,
        // so they do not use up the length limit.
        if (name == QLatin1String("text"))
            return firstGraphemes(withoutControls(value), maxURLTextLength, 4 * maxURLTextLength).trimmed();
    }
    return {};
}

std::optional<QUrl> URLRouter::readLink(const QString& text)
{
    // The limit is in bytes; a character may take several.
    if (text.isEmpty() || text.size() > maxURLLength || text.toUtf8().size() > maxURLLength)
        return std::nullopt;
    const QUrl url(text, QUrl::TolerantMode);
    // Encoding can make a link longer, as a space turns into "%20", so the limit is checked again
    // on the encoded form.
    if (!url.isValid() || url.scheme().isEmpty() || url.isRelative() || url.toEncoded().size() > maxURLLength)
        return std::nullopt;
    return url;
}

bool URLRouter::canRoute(const QUrl& url)
{
    static const QStringList hosts{QStringLiteral("note"), QStringLiteral("capture"), QStringLiteral("sticky"),
                                   QStringLiteral("menubar"), QStringLiteral("settings"), QStringLiteral("new")};
    // Only the scheme, length and host are checked here. A link that passes may still name a note
    // or sticky that does not exist, which routeURL finds out.
    return url.isValid() && url.scheme().toLower() == QLatin1String("dorvane")
        && url.toEncoded().size() <= maxURLLength && hosts.contains(url.host(QUrl::FullyDecoded).toLower());
}

QString URLRouter::hostForLog(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    // For a foreign scheme only the scheme is named, so a mailto link is logged as "mailto:"
    // without its address.
    if (url.scheme().toLower() != QLatin1String("dorvane"))
        return url.scheme().isEmpty() ? QStringLiteral("(no scheme)") : url.scheme().toLower() + QStringLiteral(":");
    return host.isEmpty() ? QStringLiteral("(no host)") : host;
}

bool URLRouter::passURLRepeatGuard()
{
    const QDateTime now = Clock::now();
    // A refused link does not move the time. With links every 400 ms, the one at 0 passes, those
    // at 400 and 800 are refused, and the one at 1200 passes.
    if (m_lastURLSticky.msecsTo(now) <= kRepeatGuardMs)
        return false;
    m_lastURLSticky = now;
    return true;
}

void URLRouter::routeURL(const QUrl& url)
{
    // Anything this long is no link the app or its widgets make; refuse it before reading it.
    if (!canRoute(url)) {
        qCWarning(logApp, "url: cannot route a link to %s", qUtf8Printable(hostForLog(url)));
        return;
    }
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    const QString argument = lastPathComponent(url);
    // The host only: the rest of a link may be the user's own text.
    qCInfo(logApp, "url: %s", qUtf8Printable(host));

    if (host == QLatin1String("note")) {
        if (!passURLRepeatGuard())
            return;
        // A malformed id and an unknown one end in the same toast.
        const std::optional<QUuid> id = parseUUID(argument);
        if (id && m_model.note(id))
            m_notes.showNote(id);
        else
            m_model.showToast(QStringLiteral("That note isn’t on this computer"));
    } else if (host == QLatin1String("capture")) {
        // The guard is asked before the panel is tested, so the link counts as the last one even
        // when there is no panel to show.
        if (CapturePanelService* panel = m_model.capturePanel(); passURLRepeatGuard() && panel)
            panel->show(std::nullopt);
    } else if (host == QLatin1String("sticky")) {
        // This branch neither asks nor moves the guard, and an id that matches no sticky is
        // dropped without a toast.
        const std::optional<QUuid> id = parseUUID(argument);
        if (AlertService* alerts = m_model.alerts(); id && m_model.sticky(id) && alerts)
            alerts->revealSticky(*id);
    } else if (host == QLatin1String("menubar")) {
        if (StatusItemService* items = m_model.statusItems(); passURLRepeatGuard() && items)
            items->showPopover();
    } else if (host == QLatin1String("settings")) {
        if (SettingsOpenerService* opener = m_model.settingsOpener(); passURLRepeatGuard() && opener)
            opener->open(SettingsOpener::tabFromRaw(argument.toLower()));
    } else if (host == QLatin1String("new")) {
        const QString text = newStickyText(url);
        // Every "new" link makes something, so every one passes the guard, an empty one too.
        if (!passURLRepeatGuard())
            return;
        if (text.isEmpty()) {
            m_stickies.createNewSticky();
            return;
        }
        QStringList padNames;
        for (const Pad* pad : m_model.pads())
            padNames << pad->name();
        const CaptureResult result = Capture::parse(text, padNames, Clock::now(), m_model.calendar());
        // The result goes to just one of the two, with CaptureOps as the fallback when no service
        // is set.
        if (m_capturedStickies)
            m_capturedStickies->addCapturedSticky(result);
        else
            m_capture.addCapturedSticky(result);
    }
}

void URLRouter::copyNoteLink(const Note& note)
{
    // The copied link is one that the "note" branch of routeURL can read back.
    QGuiApplication::clipboard()->setText(noteLink(note.uuid()));
    m_model.showToast(QStringLiteral("Copied link to “") + note.title() + QStringLiteral("”"));
}
