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
