#include "Identifier.h"

#include <QRandomGenerator>

#include <array>

QUuid newIdentifier()
{
    // Qt's shared generator is seeded from the system on first use and locks around each draw.
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), qsizetype(words.size()));
    const quint32 version = 4;
    const quint32 variant = 0b10;
    return QUuid(words[0], ushort(words[1]), ushort((words[1] >> 16 & 0x0fff) | version << 12),
        uchar((words[2] & 0x3f) | variant << 6), uchar(words[2] >> 8), uchar(words[2] >> 16), uchar(words[2] >> 24),
        uchar(words[3]), uchar(words[3] >> 8), uchar(words[3] >> 16), uchar(words[3] >> 24));
}
