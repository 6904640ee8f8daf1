/*
 * Answers a search from the command line: it splits the arguments after the flag into words, looks
 * them up in the index file and prints up to 50 matches, with errors on a separate stream.
 */
#include "SearchCommand.h"

#include "System/NoteSearchIndex.h"

namespace SearchCommand {

int run(const QStringList& arguments, const QString& indexPath, QTextStream& out, QTextStream& err)
{
    const QStringList words = NoteSearchIndex::words(arguments.mid(1).join(QLatin1Char(' ')));
    if (words.isEmpty()) {
        err << "usage: dorvane --search WORDS\n";
        return 2;
    }
    QString error;
    const QList<SearchItem> found = NoteSearchIndex::search(indexPath, words, 50, &error);
    if (!error.isEmpty()) {
        // Not the same as no match: the index is made while the app runs.
        if (error == NoteSearchIndex::noIndex)
            err << "dorvane: no search index yet; it is made while Dorvane runs\n";
        else
            err << "dorvane: the search index does not read (" << error << "); Dorvane makes it again when it runs\n";
        return noIndex;
    }
    // simplified() turns tabs and line breaks inside a title into single spaces, so a title cannot
    // break the tab-separated line.
    for (const SearchItem& item : found)
        out << item.title.simplified() << "\t" << item.url << "\n";
    return 0;
}

} // namespace SearchCommand
