/*
 * Builds the key one code point at a time, so a letter stored as a surrogate pair is tested as one
 * character and written back as two units.
 */
#include "SearchKey.h"

#include <QList>
#include <QStringView>

QString searchKey(const QString& text)
{
    const QString lower = text.toLower();
    QString key;
    key.reserve(lower.size());
    for (uint ucs4 : QStringView(lower).toUcs4()) {
        if (QChar::isLetterOrNumber(ucs4)) {
            if (QChar::requiresSurrogates(ucs4)) {
                key += QChar(QChar::highSurrogate(ucs4));
                key += QChar(QChar::lowSurrogate(ucs4));
            } else {
                key += QChar(ucs4);
            }
        }
    }
    return key;
}
