#pragma once

#include <QList>
#include <QStringView>
#include <QUrl>

class QTextDocument;
class QTextEdit;
class UrlOpener;

// Web and e-mail addresses in a text sticky, found as the text is shown and edited and never
// stored: drawn as links, and a click on one hands it to the desktop. Only http, https and
// mailto links are made; anything else stays plain text.
namespace TextLinks {

struct Link {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
    bool operator==(const Link&) const = default;
};

// The links of one line of text, in order. "www." addresses open over https; a bare e-mail
// address becomes a mailto link.
QList<Link> find(QStringView text);

// Draws the document's links as links while it is shown and edited (layout formats only: the
// document's own text and formats are untouched). Once per document.
void attach(QTextDocument& document);

// A click on a link in the view (not a drag, not a selection) opens it; over a link the pointer
// is a hand.
void followClicks(QTextEdit& view);

// Where links are opened; with none, a click on a link only places the caret.
void setOpener(UrlOpener* opener);

} // namespace TextLinks
