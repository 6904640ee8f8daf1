#include "Shell/SearchCommand.h"
#include "System/NoteSearchIndex.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SearchCommand, printsEachMatchAsItsTitleAndLinkAndNeedsWords)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    const QString id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const SearchItem item{id, QStringLiteral("Garden\nplan"), QStringLiteral("tomatoes"), {QStringLiteral("Drawer")},
                          QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()), QStringLiteral("dorvane://note/") + id};
    ASSERT_EQ(NoteSearchIndex::write(path, {item}), QString());

    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("tomatoes garden")}, path, outStream, errStream), 0);
    outStream.flush();
    EXPECT_EQ(out, QStringLiteral("Garden plan\tdorvane://note/") + id + QLatin1Char('\n'));

    EXPECT_EQ(SearchCommand::run({SearchCommand::flag, QStringLiteral("  ")}, path, outStream, errStream), 2);
    errStream.flush();
    EXPECT_TRUE(err.startsWith(QLatin1String("usage:")));
}

} // namespace
