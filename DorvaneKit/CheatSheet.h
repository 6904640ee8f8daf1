#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

// The fixed help content for the capture shorthand, shown by the quick-capture panel
// and the help window.
struct CheatSheet {
    struct Row {
        QString token;   // the shorthand shown first
        QString alt;     // an alternative or further example; empty for none
        QString meaning; // what it means (in the Repeat group, a further token)

        bool operator==(const Row&) const = default;
    };

    struct Group {
        QString title;
        QList<Row> rows;

        bool operator==(const Group&) const = default;
    };

    // Built once on first use; safe to read from any thread.
    static const QList<Group>& groups();
    static const QStringList& examples();
};

size_t qHash(const CheatSheet::Row& row, size_t seed = 0) noexcept;
size_t qHash(const CheatSheet::Group& group, size_t seed = 0) noexcept;
