#pragma once

#include <QString>

// The normalisation for matching typed names: lower-cased, letters and numbers only
// (in the Unicode sense); spaces, punctuation and symbols are dropped.
QString searchKey(const QString& text);
