#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

// Desk files with many window frames, for the start with a crafted or a large desk.
namespace CollidingFrames {

// Identifiers whose first and last words are equal: QUuid's XOR-folded hash gives them all
// one value.
inline QUuid colliding(uint i)
{
    return QUuid(i, 0, 0x4000, 0x80, 0, 0, 0, uchar(i >> 24), uchar(i >> 16), uchar(i >> 8), uchar(i));
}

inline QUuid random(QRandomGenerator& random)
{
    QUuid id;
    id.data1 = random.generate();
    id.data2 = ushort(random.generate());
    id.data3 = ushort(random.generate());
    for (uchar& byte : id.data4)
        byte = uchar(random.generate());
    return id;
}

// A device.json holding `count` frames keyed by colliding or by random identifiers.
inline QByteArray deviceJson(int count, bool collide)
{
    QRandomGenerator generator(47);
    QJsonObject frames;
    for (int i = 0; i < count; ++i) {
        const QUuid id = collide ? colliding(uint(i)) : random(generator);
        frames.insert(id.toString(QUuid::WithoutBraces).toUpper(),
                      QJsonObject{{QStringLiteral("x"), i}, {QStringLiteral("y"), 10}, {QStringLiteral("w"), 200},
                                  {QStringLiteral("h"), 200}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("frames"), frames}}).toJson(QJsonDocument::Compact);
}

} // namespace CollidingFrames
