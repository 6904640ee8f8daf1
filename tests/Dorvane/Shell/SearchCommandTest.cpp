/*
 * Runs the search command against an index in a temporary folder and checks what it returns and
 * prints. A test first puts an index, unreadable bytes, a folder or nothing at the path that
 * pathIn gives, then runs the command with the flag and one argument of words. A match returns 0,
 * blank words return 2, and an index that cannot be used returns noIndex with the reason on the
 * error stream.
 */
#include "Shell/SearchCommand.h"
#include "System/NoteSearchIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SearchCommand, printsEachMatchAsItsTitleAndLinkAndNeedsWords)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    const QString id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    // The title holds a line break that the output must show as a space, so that a match stays on
    // one line with a tab before its link.
    const SearchItem item{id, QStringLiteral("Garden\nplan"), QStringLiteral("tomatoes"), {QStringLiteral("Drawer")},
                          QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()), QStringLiteral("dorvane://note/") + id};
    ASSERT_EQ(NoteSearchIndex::write(path, {item}), QString());

    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // The words come in another order and case than in the note: one is in its body, the other in
    // its title.
    EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("tomatoes garden")}, path, outStream, errStream), 0);
    outStream.flush();
    EXPECT_EQ(out, QStringLiteral("Garden plan\tdorvane://note/") + id + QLatin1Char('\n'));

    // The stream appends to this string, so it is emptied for the next run to be compared alone.
    out.clear();
    // The start of a word is enough: "gard" finds "Garden".
    EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("gard")}, path, outStream, errStream), 0);
    outStream.flush();
    EXPECT_EQ(out, QStringLiteral("Garden plan\tdorvane://note/") + id + QLatin1Char('\n'));

    EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("  ")}, path, outStream, errStream), 2);
    errStream.flush();
    EXPECT_TRUE(err.startsWith(QLatin1String("usage:")));
}

// No index is not the same as no match.
TEST(SearchCommand, saysWhenThereIsNoIndexToSearch)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* said;
    };
    const Case table[] = {{"missing", {}, "no search index yet"},
                          {"garbage", QByteArray(5000, 'x'), "does not read"},
                          // Not the index still to come: the app puts one in its place.
                          {"a folder", "folder", "is not a file); Dorvane makes it again"}};
    for (const Case& c : table) {
        // Clears the file of the case before. This does not delete a directory, so the folder case
        // has to stay last in the table.
        QFile::remove(path);
        if (c.bytes == "folder") {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("garden")}, path, outStream, errStream),
                  SearchCommand::noIndex) << c.name;
        errStream.flush();
        EXPECT_TRUE(err.contains(QLatin1String("search index"))) << c.name;
        EXPECT_TRUE(err.contains(QLatin1String(c.said))) << c.name << ": " << err.toStdString();
        EXPECT_NE(SearchCommand::noIndex, 0);
        EXPECT_NE(SearchCommand::noIndex, 2);
    }
}

} // namespace
