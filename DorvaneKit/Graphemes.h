#pragma once

#include <QString>

// The most UTF-16 units one user-perceived character keeps. The longest emoji sequences take
// under 20, and text in the stream-safe form has at most 30 marks on a letter; a character with
// thousands of marks takes seconds to lay out.
inline constexpr qsizetype maxGraphemeUnits = 32;

// The first `count` user-perceived characters of `text`, and never more than `maxUnits` UTF-16
// units (nor half a surrogate pair): one character may carry any number of combining marks, so a
// count of characters alone bounds nothing. A character longer than maxGraphemeUnits keeps only
// its first ones. Only the head of `text` is read.
QString firstGraphemes(const QString& text, qsizetype count, qsizetype maxUnits);
