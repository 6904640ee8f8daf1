#pragma once

#include "BlockData.h"

#include <QList>
#include <QString>
#include <QStringList>

// A note is never without blocks: one empty paragraph stands in for none.
QList<BlockData> emptyNoteBody();

// The non-empty lines of a text, split at every kind of line break ("\r\n" is one break).
QStringList nonEmptyLines(const QString& text);
