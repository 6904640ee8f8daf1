#include "Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// `length` units from `start`, less one when that would split a surrogate pair.
QStringView whole(const QString& text, qsizetype start, qsizetype length)
{
    if (length > 0 && start + length < text.size() && text.at(start + length - 1).isHighSurrogate()
        && text.at(start + length).isLowSurrogate())
        --length;
    return QStringView(text).mid(start, length);
}

} // namespace

QString firstGraphemes(const QString& text, qsizetype count, qsizetype maxUnits)
{
    const qsizetype limit = whole(text, 0, std::min(text.size(), maxUnits)).size();
    // The finder's work and memory grow with what it is given, so it sees the head only; the
    // head's end counts as a boundary, which cuts an overlong character there.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), limit);
    QString kept;
    kept.reserve(limit);
    qsizetype start = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= 0)
            break;
        kept += whole(text, start, std::min(next - start, maxGraphemeUnits));
        start = next;
    }
    return kept;
}
