#pragma once

#include <QStringList>
#include <QTextStream>

// `dorvane --search WORDS…`: prints the notes of the search index that hold every word, one a line
// as the title and the note's link, best first. Reads the index file alone; the app need not run.
namespace SearchCommand {

inline const QString flag = QStringLiteral("--search");

// The exit status when there is no index to search, or one that does not read.
constexpr int noIndex = 4;

// `arguments` come after the program's name, starting with the flag. 0 (with or without matches),
// 2 without words, `noIndex` without an index.
int run(const QStringList& arguments, const QString& indexPath, QTextStream& out, QTextStream& err);

} // namespace SearchCommand
