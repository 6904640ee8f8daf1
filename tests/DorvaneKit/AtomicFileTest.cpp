/*
 * Checks on a real temporary folder that AtomicFile swaps in whole files: afterwards a name holds
 * either all the new bytes or what it held before. The small helpers read the disk directly, so
 * results are judged by content, mode and folder listing as well as by the return value. Listing
 * the folder after success and after failure shows that no temporary file stays behind.
 */
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a test that
// expects emptiness must check existence separately.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Uses lstat so that a link reports its own mode, not its target's. A failed lookup gives 0, the
// same as a file with no permission bits.
unsigned modeOf(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Hidden and System are included so that dot-files and dangling links count too; a leftover
// temporary file could be either hidden or visible.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class AtomicFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(AtomicFileTest, replacesTheFileKeepingItsModeAndLeavesNothingElse)
{
    ASSERT_TRUE(writePlain(path("state.json"), "old"));
    ASSERT_TRUE(QFile::setPermissions(path("state.json"), QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    EXPECT_TRUE(AtomicFile::replace(path("state.json"), "new bytes", &error)) << error.toStdString();
    EXPECT_EQ(contents(path("state.json")), "new bytes");
    EXPECT_EQ(modeOf(path("state.json")), 0600u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("state.json")});

    // A file the owner cannot read or write is replaced by one they can, its other bits kept.
    ASSERT_EQ(::chmod(QFile::encodeName(path("state.json")).constData(), 0044), 0);
    EXPECT_TRUE(AtomicFile::replace(path("state.json"), "readable again"));
    // 0044 plus owner read and write, 0600, gives 0644.
    EXPECT_EQ(modeOf(path("state.json")), 0644u);
    EXPECT_EQ(contents(path("state.json")), "readable again");

    EXPECT_TRUE(AtomicFile::replace(path("fresh.json"), QByteArray()));
    // Needed because contents() would also be empty if nothing had been created.
    EXPECT_TRUE(QFile::exists(path("fresh.json")));
    EXPECT_EQ(contents(path("fresh.json")), QByteArray());
}

TEST_F(AtomicFileTest, aNewFileNeverReplacesOne)
{
    ASSERT_TRUE(writePlain(path("note.md"), "mine"));
    EXPECT_EQ(AtomicFile::write(path("note.md"), "theirs", AtomicFile::Mode::createNew), AtomicFile::Result::nameTaken);
    EXPECT_EQ(contents(path("note.md")), "mine");
    // The link points at a file that does not exist. The name still counts as taken, and writing
    // must not create the target through the link.
    ASSERT_TRUE(QFile::link(path("nowhere"), path("link.md")));
    EXPECT_EQ(AtomicFile::write(path("link.md"), "x", AtomicFile::Mode::createNew), AtomicFile::Result::nameTaken);
    EXPECT_FALSE(QFile::exists(path("nowhere")));
    EXPECT_EQ(AtomicFile::write(path("other.md"), "theirs", AtomicFile::Mode::createNew), AtomicFile::Result::written);
    EXPECT_EQ(contents(path("other.md")), "theirs");
    // note.md, link.md and other.md: the refused writes left nothing extra.
    EXPECT_EQ(entries(dir.path()).size(), 3);
}

TEST_F(AtomicFileTest, aLinkInTheWayIsReplacedNotWrittenThrough)
{
    ASSERT_TRUE(writePlain(path("target"), "kept"));
    ASSERT_TRUE(QFile::link(path("target"), path("state.json")));
    EXPECT_TRUE(AtomicFile::replace(path("state.json"), "new"));
    EXPECT_EQ(contents(path("target")), "kept");
    EXPECT_FALSE(QFileInfo(path("state.json")).isSymLink());
    EXPECT_EQ(contents(path("state.json")), "new");
}

// A disk that fills up half-way leaves the old file whole and says so.
TEST_F(AtomicFileTest, aFailedWriteKeepsTheOldFileAndReportsIt)
{
    const QByteArray old(1000, 'o');
    ASSERT_TRUE(writePlain(path("device.json"), old));
    // 65536 bytes against a limit of 4096, so the write starts and then fails part-way; the old
    // 1000 bytes fit below the limit.
    const QByteArray large(64 * 1024, 'n');
    for (const AtomicFile::Mode mode : {AtomicFile::Mode::replace, AtomicFile::Mode::createNew}) {
        const char* name = mode == AtomicFile::Mode::replace ? "device.json" : "new.json";
        QString error;
        AtomicFile::Result result;
        {
            // Held only for this block, so the limit is gone before the checks below run.
            FileSizeLimit full(4096);
            ASSERT_TRUE(full.active());
            result = AtomicFile::write(path(name), large, mode, &error);
        }
        EXPECT_EQ(result, AtomicFile::Result::failed) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    EXPECT_EQ(contents(path("device.json")), old);
    // Neither a partial new.json nor a temporary file may remain.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("device.json")});
}

TEST_F(AtomicFileTest, aMissingFolderOrNameFails)
{
    QString error;
    EXPECT_FALSE(AtomicFile::replace(path("absent/state.json"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // A path ending in a slash names a folder and leaves no file name to create.
    EXPECT_EQ(AtomicFile::write(dir.path() + u'/', "x", AtomicFile::Mode::createNew), AtomicFile::Result::failed);
}

} // namespace
