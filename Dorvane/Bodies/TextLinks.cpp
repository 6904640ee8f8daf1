/*
 * Finds web and mail addresses in a line of text, underlines them and opens the one that is
 * clicked. A pattern proposes candidates, their trailing punctuation is cut, and a URL check
 * decides which become links. The highlighter and the click filter each run this search on a
 * block's text when they need it, so nothing has to be kept in step as the text is edited. A click
 * reaches the opener only through the event queue.
 */
#include "Bodies/TextLinks.h"

#include "UI/Theme.h"
#include "UrlOpener.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>
#include <utility>

namespace {

// Shared by the click filters of all views and not owned here. It has to be cleared with
// setOpener(nullptr) before the opener is destroyed.
UrlOpener* g_opener = nullptr;
// Marks a highlighter under its document and a click filter under its view. The parents differ, so
// one name serves both.
const QString kLinksName = QStringLiteral("dorvaneTextLinks");

// A web address starts with its scheme or "www."; an e-mail address is local@domain.tld. The
// word boundary keeps "xhttps://" and "foo.www.bar" out.
const QRegularExpression& addressPattern()
{
    // The web and mailto parts run on to the next space, quote or angle bracket, so they also take
    // in punctuation that trimmed() has to cut off again.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<web>\b(?:https?://|www\.)[^\s<>"]+)|(?<mail>\bmailto:[^\s<>"]+)|)"
                       R"((?<bare>\b[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}\b))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Sentence punctuation after an address is not part of it; a closing bracket only when the
// address opened one.
QStringView trimmed(QStringView address)
{
    while (!address.isEmpty()) {
        const QChar last = address.back();
        if (QStringView(u".,;:!?'\u2019\u201D*").contains(last)) {
            address.chop(1);
            continue;
        }
        const auto closes = [&](QChar open, QChar close) {
            return last == close && address.count(open) < address.count(close);
        };
        if (closes(u'(', u')') || closes(u'[', u']') || closes(u'{', u'}')) {
            address.chop(1);
            continue;
        }
        break;
    }
    return address;
}

// Gives nothing for a candidate that must stay plain text, such as "mailto:bob", which has no @ in
// its path.
std::optional<QUrl> urlFor(QStringView address, bool mail)
{
    QString text = address.toString();
    if (mail && !text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("mailto:"));
    else if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("https://"));
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return std::nullopt;
    if (scheme == QLatin1String("mailto"))
        return url.path().contains(QLatin1Char('@')) ? std::optional<QUrl>(url) : std::nullopt;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

class LinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        const QList<TextLinks::Link> links = TextLinks::find(text);
        if (links.isEmpty())
            return;
        QTextCharFormat format;
        format.setForeground(Theme::accent().resolve(Theme::appearanceOf(nullptr)));
        format.setFontUnderline(true);
        for (const TextLinks::Link& link : links)
            setFormat(int(link.start), int(link.length), format);
    }
};

// Follows the pointer over a view's text: a hand over a link, and a click there opens it.
class LinkClicks : public QObject {
public:
    // The filter sits on the viewport because that is the widget of a text edit that gets the
    // mouse events. As a child of the view it is deleted with it.
    explicit LinkClicks(QTextEdit& view) : QObject(&view), m_view(&view) { view.viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press of another button forgets an earlier left press, so the pair can no longer
            // count as a click.
            m_pressedAt = mouse->button() == Qt::LeftButton ? std::optional<QPoint>(mouse->position().toPoint())
                                                           : std::nullopt;
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // With a button held the cursor is left alone, so it does not flicker while a
            // selection is dragged across links.
            if (mouse->buttons() == Qt::NoButton)
                m_view->viewport()->setCursor(linkAt(mouse->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Takes the press out whatever follows, so that a later release cannot be paired with
            // it.
            const std::optional<QPoint> pressed = std::exchange(m_pressedAt, std::nullopt);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() != Qt::LeftButton || !pressed || mouse->modifiers() != Qt::NoModifier
                || (at - *pressed).manhattanLength() >= QApplication::startDragDistance())
                break;
            // The queued call is dropped if this filter is destroyed first, and the opener is
            // tested again because it may be cleared in between.
            if (const std::optional<QUrl> url = linkAt(at); url && g_opener) {
                // Opened once the view has placed its caret.
                QMetaObject::invokeMethod(this, [url = *url] {
                    if (g_opener)
                        g_opener->open(url);
                }, Qt::QueuedConnection);
            }
            break;
        }
        default:
            break;
        }
        // The event is never consumed: the view still places its caret and makes its selections.
        return false;
    }

private:
    std::optional<QUrl> linkAt(QPoint viewportPoint) const
    {
        // The layout is hit-tested in document coordinates, so the scrolled distance is added to
        // the viewport point.
        const QPoint contentPoint =
            viewportPoint + QPoint(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
        QTextDocument* document = m_view->document();
        // An exact hit gives -1 beside the text, so the blank space after a link at a line's end
        // does not open it.
        const int position = document->documentLayout()->hitTest(contentPoint, Qt::ExactHit);
        if (position < 0)
            return std::nullopt;
        const QTextBlock block = document->findBlock(position);
        const qsizetype offset = position - block.position();
        for (const TextLinks::Link& link : TextLinks::find(block.text())) {
            if (offset >= link.start && offset < link.start + link.length)
                return link.url;
        }
        return std::nullopt;
    }

    QPointer<QTextEdit> m_view;
    std::optional<QPoint> m_pressedAt;
};

} // namespace

namespace TextLinks {

QList<Link> find(QStringView text)
{
    QList<Link> links;
    // Every address holds one of these: most lines of a desk have none and skip the pattern.
    if (!text.contains(u':') && !text.contains(u'@') && !text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return links;
    // The captured views point into this text, so it has to live as long as the loop.
    const QString subject = text.toString();
    QRegularExpressionMatchIterator matches = addressPattern().globalMatch(subject);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const bool web = match.capturedStart(QStringLiteral("web")) >= 0;
        const QStringView address = trimmed(match.capturedView(0));
        if (address.isEmpty())
            continue;
        if (const std::optional<QUrl> url = urlFor(address, !web))
            links.append({match.capturedStart(0), address.size(), *url});
    }
    return links;
}

void attach(QTextDocument& document)
{
    // The document owns the highlighter, and finding it by name makes a second call do nothing.
    if (!document.findChild<QObject*>(kLinksName, Qt::FindDirectChildrenOnly))
        (new LinkHighlighter(&document))->setObjectName(kLinksName);
}

void followClicks(QTextEdit& view)
{
    if (!view.findChild<QObject*>(kLinksName, Qt::FindDirectChildrenOnly))
        (new LinkClicks(view))->setObjectName(kLinksName);
}

void setOpener(UrlOpener* opener)
{
    g_opener = opener;
}

} // namespace TextLinks
