#include "Model/AppModel.h"

#include "CalendarStore.h"
#include "Identifier.h"
#include "Shorthand.h"
#include "UrlOpener.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kCouldNotRead = QStringLiteral("Couldn’t read your calendar");
const QString kAccessOff =
    QStringLiteral("Calendar access is off — choose Allow when Dorvane asks, here or with “Calendar off” in a day plan");

// Known meeting services in the order their links are tested, each by its meeting domain.
const QStringList& serviceDomains()
{
    static const QStringList domains{
        QStringLiteral("zoom.us"),             // Zoom
        QStringLiteral("meet.google.com"),     // Google Meet
        QStringLiteral("teams.microsoft.com"), // Microsoft Teams
        QStringLiteral("webex.com"),           // Webex
        QStringLiteral("whereby.com"),         // Whereby
        QStringLiteral("facetime.apple.com"),  // FaceTime
    };
    return domains;
}

bool hostEndsWith(const QString& host, const QString& domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// Closing marks that end a sentence or wrap a link belong to the text, not to the link.
QString trimLinkEnd(QString link)
{
    static const QString trailing = QStringLiteral(".,;:!?'\"");
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (trailing.contains(last)) {
            link.chop(1);
            continue;
        }
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (!open.isNull() && link.count(open) < link.count(last)) {
            link.chop(1);
            continue;
        }
        break;
    }
    return link;
}

// Every link in the text, in text order: anything written with a scheme and "://", and addresses
// beginning "www." (read as http). Links without a host are left out.
QList<QUrl> linksIn(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:\b[a-z][a-z0-9+.\-]*://|\bwww\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    QList<QUrl> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString found = trimLinkEnd(it.next().captured());
        if (found.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            found.prepend(QStringLiteral("http://"));
        const QUrl url(found, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links << url;
    }
    return links;
}

// The agenda: the notes' non-empty lines without links, trimmed of spaces and tabs, at most five.
QList<CheckItem> agendaItems(const QString& notes)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\v\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QList<CheckItem> items;
    for (const QString& piece : notes.split(lineBreak, Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && (piece.at(start) == u' ' || piece.at(start) == u'\t'))
            ++start;
        while (end > start && (piece.at(end - 1) == u' ' || piece.at(end - 1) == u'\t'))
            --end;
        const QString line = piece.mid(start, end - start);
        if (line.isEmpty() || line.contains(QLatin1String("http")))
            continue;
        CheckItem item;
        item.id = newIdentifier();
        item.text = line;
        items << item;
        if (items.size() == 5)
            break;
    }
    return items;
}

} // namespace

std::optional<QUrl> AppModel::findMeetingLink(const QString& text)
{
    const QList<QUrl> links = linksIn(text);
    // A known service anywhere wins over any other link; its scheme is checked only when it is opened.
    for (const QUrl& link : links) {
        const QString host = link.host(QUrl::FullyEncoded).toLower();
        for (const QString& domain : serviceDomains()) {
            if (hostEndsWith(host, domain))
                return link;
        }
    }
    for (const QUrl& link : links) {
        if (link.scheme() == QLatin1String("https"))
            return link;
    }
    return std::nullopt;
}

QString AppModel::meetingServiceLabel(const QUrl& link)
{
    const QString host = link.host(QUrl::FullyEncoded).toLower();
    static const std::pair<const char*, const char*> labels[] = {
        {"zoom", "Zoom"}, {"meet.google", "Google Meet"}, {"teams", "Teams"}, {"webex", "Webex"}, {"facetime", "FaceTime"},
    };
    for (const auto& [part, label] : labels) {
        if (host.contains(QLatin1String(part)))
            return QString::fromLatin1(label);
    }
    return QStringLiteral("Link");
}

void AppModel::startMeetingSticky()
{
    QTimer::singleShot(0, this, [this] { makeMeetingSticky(); });
}

void AppModel::makeMeetingSticky()
{
    CalendarStore* store = m_calendarStore;
    if (!store) {
        showToast(kCouldNotRead);
        return;
    }
    switch (store->status()) {
    case CalendarStore::Status::fullAccess:
        buildMeetingSticky(*store);
        return;
    case CalendarStore::Status::denied:
        // The question is the app's own, so asking again is the way back, as a plan's "Calendar off" does.
        break;
    case CalendarStore::Status::restricted:
        // The calendar folder cannot be read, whatever the user answers.
        showToast(kCouldNotRead);
        return;
    case CalendarStore::Status::notDetermined:
        break;
    }
    store->requestFullAccess([model = QPointer<AppModel>(this), store = QPointer<CalendarStore>(store)](
                                 bool granted, std::optional<QString> error) {
        if (!model)
            return;
        if (error || !store) {
            model->showToast(kCouldNotRead);
            return;
        }
        // A folder that cannot be read stays off whatever the answer.
        if (!granted || store->status() != CalendarStore::Status::fullAccess) {
            model->showToast(granted ? kCouldNotRead : kAccessOff);
            return;
        }
        model->buildMeetingSticky(*store);
    });
}

void AppModel::buildMeetingSticky(CalendarStore& store)
{
    const QDateTime now = Clock::now();
    QList<CalendarStore::Event> events = store.events(now.addSecs(-300), m_calendar.addDays(now, 1), m_calendar.timeZone());
    // As day plans do: a cancelled meeting or one the user declined is no meeting to join.
    events.removeIf([](const CalendarStore::Event& event) {
        return event.allDay || event.cancelled || event.declinedByUser;
    });
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarStore::Event& a, const CalendarStore::Event& b) { return a.start < b.start; });
    if (events.isEmpty()) {
        showToast(QStringLiteral("No meetings in the next 24 hours"));
        return;
    }
    const CalendarStore::Event& event = events.first();

    QStringList fields;
    for (const std::optional<QString>& field : {event.url, event.location, event.notes}) {
        if (field)
            fields << *field;
    }
    const std::optional<QUrl> link = findMeetingLink(fields.join(QLatin1Char(' ')));
    const QString label = link ? meetingServiceLabel(*link) : QStringLiteral("Calendar");

    NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::sky;
    request.title = event.title && !event.title->isEmpty() ? *event.title : QStringLiteral("Meeting");
    request.items = agendaItems(event.notes.value_or(QString()));
    if (request.items.isEmpty()) {
        CheckItem blank;
        blank.id = newIdentifier();
        request.items << blank;
    }
    request.size = QSizeF(248, 190);
    if (m_screens) {
        if (const std::optional<Screens::Screen> main = m_screens->mainScreen())
            request.at = QPointF(main->visibleFrame.width() - 560, 80);
    }
    request.due = event.start;
    request.level = AlertLevel::stays;
    request.early = 5;
    request.meet = QStringLiteral("Calendar · ") + Shorthand::time(event.start, m_calendar, m_calendar.locale())
        + QStringLiteral(" · ") + label;
    if (link)
        request.meetURL = link->toString(QUrl::FullyEncoded);
    request.quiet = true;
    addSticky(request);
    askForNotificationsLater();
    showToast(QStringLiteral("Meeting sticky ready · reminds you 5 min before"));
}

void AppModel::openMeetingLink(const Sticky& sticky)
{
    if (const std::optional<QString> stored = sticky.meetURL()) {
        const QUrl link(*stored, QUrl::StrictMode);
        if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty()) {
            if (m_urlOpener)
                m_urlOpener->open(link);
            return;
        }
    }
    showToast(QStringLiteral("No meeting link on this sticky"));
}
