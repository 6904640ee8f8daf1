#include "SearchCommand.h"

#include "System/NoteSearchIndex.h"

namespace SearchCommand {

int run(const QStringList& arguments, const QString& indexPath, QTextStream& out, QTextStream& err)
{
    QStringList words;
    for (const QString& argument : arguments.mid(1))
        words << NoteSearchIndex::words(argument);
    if (words.isEmpty()) {
        err << "usage: dorvane --search WORDS\n";
        return 2;
    }
    for (const SearchItem& item : NoteSearchIndex::search(indexPath, words))
        out << item.title.simplified() << "\t" << item.url << "\n";
    return 0;
}

} // namespace SearchCommand
