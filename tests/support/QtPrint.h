/*
 * Overloads of the hook GoogleTest calls to print a value in a failed assertion, found by argument
 * type, so they stay in the global namespace beside the Qt types.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <ostream>

// Readable failure messages for Qt values in GoogleTest.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

// Milliseconds are kept so that two instants within the same second print differently.
inline void PrintTo(const QDateTime& instant, std::ostream* out)
{
    *out << instant.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const QUuid& uuid, std::ostream* out)
{
    *out << uuid.toString(QUuid::WithoutBraces).toStdString();
}
