#pragma once

#include <QStringList>
#include <QTextStream>

// `dorvane --search WORDS…`: prints the notes of the search index that hold every word, one a line
// as the title and the note's link, best first. Reads the index file alone; the app need not run.
namespace SearchCommand {

inline const QString flag = QStringLiteral("--search");

// `arguments` come after the program's name, starting with the flag. 0, or 2 without words.
int run(const QStringList& arguments, const QString& indexPath, QTextStream& out, QTextStream& err);

} // namespace SearchCommand
