#pragma once

#include <QString>
#include <QStringList>

// Ordinary note text with a mark of every kind now and then; `seed` shifts where the words start.
inline QString benchNoteText(int length, int seed)
{
    static const QStringList words = {QStringLiteral("plan"), QStringLiteral("the"), QStringLiteral("**launch**"),
        QStringLiteral("with"), QStringLiteral("#team"), QStringLiteral("and"), QStringLiteral("[[Road map]]"),
        QStringLiteral("an"), QStringLiteral("*early*"), QStringLiteral("review"), QStringLiteral("of"), QStringLiteral("costs")};
    QString text;
    for (int i = seed; text.size() < length; ++i)
        text += words[i % words.size()] + u' ';
    text.truncate(length);
    return text;
}

// One long line as the random-input test pastes it: plain and marked words, other scripts, emoji,
// a right-to-left mark and web addresses; `seed` shifts the words.
inline QString benchPastedLine(int length, int seed)
{
    static const QStringList words = {QStringLiteral("tide"), QStringLiteral("milk"), QStringLiteral("\u00e9clair"),
        QStringLiteral("\u4e2d\u6587"), QStringLiteral("\U0001F600"), QStringLiteral("e\u0301"), QStringLiteral("call"),
        QStringLiteral("tomorrow"), QStringLiteral("9am"), QStringLiteral("#home"), QStringLiteral("[[Link]]"),
        QStringLiteral("https://example.invalid/x"), QStringLiteral("**bold**"), QStringLiteral("`code`"),
        QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467"), QStringLiteral("\u200f")};
    QString text;
    // A step prime to the list's length picks every word in an order that is not the list's.
    for (int i = seed; text.size() < length; i += 7)
        text += words[i % words.size()] + u' ';
    text.truncate(length);
    return text;
}
