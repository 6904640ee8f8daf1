/*
 * Checks an on-disk search index of notes: what goes into it, how queries are read, and how the
 * file survives damage, locks held by others, failed writes and a killed process. A fixture puts
 * notes into a model, has the index written to a temporary folder and then searches the file by
 * its path, so writes must be waited for before the result is read. Further fixtures build on it,
 * one that starts a new index object on the file the last one left, another that puts two desktop
 * search providers on a private D-Bus. The crash test runs this same executable again as a child
 * process and kills it just after a lock is stored. Several tests also look at the raw bytes or
 * the inode of the file, because a search alone cannot show leftover text or tell a change in
 * place from a replacement.
 */
#include "Model/URLRouter.h"
#include "NotesHarness.h"
#include "TestTime.h"
#include "PrivateSessionBus.h"
#include "TestApp.h"

#include "Identifier.h"
#include "LogCapture.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/UndoManager.h"
#include "System/NoteSearchIndex.h"
#include "System/SearchProviders.h"
#include "Notes/NoteLock.h"
#include "FakeOwnerAuth.h"
#include "StoreTestSupport.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Initialised at namespace scope, so the call is made ahead of the test bodies here.
const bool searchTestApp = TestApp::require(false);

// Upper case without braces is the form the index stores as an item's id. The tests compare ids as
// plain strings, so a difference in case alone would fail them.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// Each call makes a new block identifier, so setting the same text twice still gives two different
// blocks.
BlockData searchParagraph(const QString& text) { return BlockData{newIdentifier(), BlockKind::paragraph, text}; }

// Member order matters: harness and path are built from folder, and index from path. Destruction
// runs the other way, so the index and the model are gone before the temporary folder is deleted.
class NoteSearchIndexTest : public ::testing::Test {
protected:
    // The context takes ownership of the note and the returned pointer is borrowed from it. The
    // reload comes before the return because rebuild() works from the model's list of notes, not
    // from the context.
    Note* addNote(const QString& title, const QString& space, const QString& text)
    {
        Note* note = harness.model.context().insert(std::make_unique<Note>(title, space, QList<BlockData>{searchParagraph(text)}));
        harness.model.reload();
        return note;
    }
    // Returns at most 50 items, so a test with more matches sees exactly 50. A search error fails
    // the test here but does not stop it, and callers therefore need not check for one themselves.
    QList<SearchItem> find(const QString& text)
    {
        QString error;
        const QList<SearchItem> found = NoteSearchIndex::search(path, NoteSearchIndex::words(text), 50, &error);
        EXPECT_TRUE(error.isEmpty()) << text.toStdString() << ": " << error.toStdString();
        return found;
    }
    // reindex() only starts the work. Without the wait a following find(), which goes to the file
    // by path, could read the state before the rebuild.
    void rebuild()
    {
        index.reindex(harness.model.notes());
        index.waitForWrites();
    }

    QTemporaryDir folder;
    ModelHarness harness{folder.path()};
    QString path = NoteSearchIndex::pathIn(folder.path());
    NoteSearchIndex index{path};
};

TEST_F(NoteSearchIndexTest, eachNoteIsIndexedWithItsTitleSnippetKeywordsAndLink)
{
    // The first three fields make the note; shownTitle and keywords are what its index item must
    // show.
    struct Case {
        QString title;
        QString space;
        QString text;
        QString shownTitle;
        QStringList keywords;
    };
    const QList<Case> table{
        {QString(), QStringLiteral("Inbox"), QStringLiteral("plain words"), QStringLiteral("Untitled"), {QStringLiteral("Drawer")}},
        {QStringLiteral("  "), QStringLiteral("Work/Plans"), QStringLiteral("see #todo and #todo"), QStringLiteral("  "),
         {QStringLiteral("todo"), QStringLiteral("todo"), QStringLiteral("Work \u203A Plans")}},
        {QStringLiteral("Trip"), QStringLiteral("Home"), QStringLiteral("#pack bags"), QStringLiteral("Trip"),
         {QStringLiteral("pack"), QStringLiteral("Home")}},
    };
    // Outlives the loop so that the read-back check below can compare against the third note, the
    // one whose text holds "bags".
    const Note* last = nullptr;
    for (const Case& c : table) {
        const Note* note = last = addNote(c.title, c.space, c.text);
        const SearchItem item = NoteSearchIndex::item(*note);
        EXPECT_EQ(item.title, c.shownTitle);
        EXPECT_EQ(item.keywords, c.keywords) << c.text.toStdString();
        EXPECT_EQ(item.snippet, note->snippet());
        EXPECT_EQ(item.modified, note->updated());
        EXPECT_EQ(item.id, idText(note->uuid()));
        EXPECT_EQ(item.url, QStringLiteral("dorvane://note/") + item.id);
        // The id has to parse back to the same note, since the url is made of nothing but a prefix
        // and this id.
        EXPECT_EQ(URLRouter::parseUUID(item.id), note->uuid());
    }
    // What is written reads back the same.
    rebuild();
    const QList<SearchItem> found = find(QStringLiteral("bags"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst(), NoteSearchIndex::item(*last));
}

TEST_F(NoteSearchIndexTest, archivedAndLockedNotesAreAbsent)
{
    // Kept in a variable because this note is archived later, to leave nothing that may be
    // indexed.
    Note* open = addNote(QStringLiteral("Open"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    addNote(QStringLiteral("Old"), QStringLiteral("Inbox"), QStringLiteral("harbour"))->setArchived(true);
    addNote(QStringLiteral("Secret"), QStringLiteral("Inbox"), QStringLiteral("harbour"))->setLocked(true);
    rebuild();
    const QList<SearchItem> found = find(QStringLiteral("harbour"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().title, QStringLiteral("Open"));
    // Searches for the locked note's title, where the search above went by its text; neither may
    // find it.
    EXPECT_TRUE(find(QStringLiteral("Secret")).isEmpty());

    // With nothing eligible a rebuild still clears what was there.
    open->setArchived(true);
    rebuild();
    EXPECT_TRUE(find(QStringLiteral("harbour")).isEmpty());
}

TEST_F(NoteSearchIndexTest, aBurstOfChangesGivesOneRebuildAfterTheLast)
{
    // Ten calls with 20 ms after each take 200 ms or more, as long as the delay itself. A timer
    // that ran from the first call would be due by the end of the loop, so the count of 0 below
    // needs each call to start the delay again.
    index.setDelay(200);
    // The index gets a function and not a list, so a rebuild that starts later can ask for the
    // notes as they are then.
    index.setNotes([this] { return harness.model.notes(); });
    for (int i = 0; i < 10; ++i) {
        index.scheduleReindex();
        QTest::qWait(20);
    }
    EXPECT_EQ(index.rebuildsStarted(), 0);
    // Waits on the event loop, up to five seconds, since the delayed rebuild needs the loop to run
    // before it can start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !index.waiting(); }, 5000));
    EXPECT_EQ(index.rebuildsStarted(), 1);

    // A rebuild now drops the one waiting.
    index.scheduleReindex();
    // The count goes from 1 to 2. Were the scheduled rebuild kept beside this one, index.waiting()
    // would still be true.
    index.reindexNow();
    EXPECT_FALSE(index.waiting());
    EXPECT_EQ(index.rebuildsStarted(), 2);
}

TEST_F(NoteSearchIndexTest, backToBackRebuildsEndWithTheSecondsItems)
{
    Note* note = addNote(QStringLiteral("First"), QStringLiteral("Inbox"), QStringLiteral("apple"));
    // No wait between the two calls, so the second rebuild is asked for while the first may still
    // be writing.
    index.reindex(harness.model.notes());
    note->setTitle(QStringLiteral("Second"));
    index.reindex(harness.model.notes());
    index.waitForWrites();
    // "apple" is in the note under both titles, so a size of 1 shows that no row of the first
    // rebuild was left beside the second's.
    const QList<SearchItem> found = find(QStringLiteral("apple"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().title, QStringLiteral("Second"));
}

TEST_F(NoteSearchIndexTest, queryWordsAreNeverReadAsQuerySyntax)
{
    // The text holds a quote, an unclosed bracket, a hyphen and an operator name, so that some of
    // the queries below have a real word to find.
    addNote(QStringLiteral("Quote"), QStringLiteral("Inbox"), QStringLiteral("she said \"hi\" NEAR the x-ray (box"));
    rebuild();
    const QStringList hostile{QStringLiteral("\""),    QStringLiteral("*"),        QStringLiteral("NEAR"),
                              QStringLiteral("-"),     QStringLiteral("("),        QStringLiteral(")"),
                              QStringLiteral("a OR"),  QStringLiteral("NEAR(a b)"), QStringLiteral("x-ray"),
                              QStringLiteral("\"hi"),  QStringLiteral("title:x"),  QStringLiteral("^box"),
                              QStringLiteral("AND"),   QStringLiteral("NOT said"), QStringLiteral("(box")};
    // The results are dropped on purpose: find() itself fails the test when a query gives an
    // error.
    for (const QString& query : hostile)
        find(query);
    // Words are found as words, whatever they look like to the engine.
    EXPECT_EQ(find(QStringLiteral("NEAR")).size(), 1);
    EXPECT_EQ(find(QStringLiteral("x-ray")).size(), 1);
    EXPECT_EQ(find(QStringLiteral("(box")).size(), 1);
    // Taken as two words, this needs both in the note. "said" is there and "not" is missing, so
    // nothing is found.
    EXPECT_TRUE(find(QStringLiteral("NOT said")).isEmpty());
    // An empty query gives no items and no error, rather than every note.
    EXPECT_TRUE(find(QString()).isEmpty());
}

// Another connection to the index, as a second process would hold one.
class OtherReader {
public:
    // The connection is registered under a fixed name and looked up by it in the other methods, so
    // there can be one live OtherReader at a time. If the file does not open, hold() returns
    // false.
    explicit OtherReader(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherReader()
    {
        {
            // The inner block ends the life of this handle before removeDatabase(), which Qt wants
            // called with no handle left on the connection. Passing false keeps the lookup from
            // opening the database again. The rollback ends the transaction that hold() left open.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Holds a lock on the file until destroyed: shared (a slow reader) or exclusive.
    bool hold(const QString& begin)
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QSqlQuery query(db);
        // A plain BEGIN takes no lock in SQLite until something is read, so the SELECT is what
        // makes the shared lock real. The query object goes at return, but the transaction stays
        // open and keeps the lock.
        return query.exec(begin) && query.exec(QStringLiteral("SELECT count(*) FROM items")) && query.next();
    }

private:
    // Set before the constructor body runs, which already needs it to add the connection.
    QString name = QStringLiteral("other-reader");
};

// Gives 0 when the file cannot be examined. An equal inode before and after means the file was
// changed in place; a new file put at the same path has another one.
ino_t indexFileInode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Joins the contents of the files directly in the folder, hidden ones included, so text left in a
// side file next to the index is seen too. Subfolders are not entered, and a file that does not
// open adds nothing.
QByteArray bytesOf(const QString& folder)
{
    QByteArray all;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile read(file.filePath());
        if (read.open(QIODevice::ReadOnly))
            all += read.readAll();
    }
    return all;
}

TEST_F(NoteSearchIndexTest, aNoteDroppedFromTheIndexLeavesNoTraceInItsFiles)
{
    // One unbroken run of ASCII letters and digits, so it is a single word to search for and also
    // a plain byte sequence to look for in the files.
    const QByteArray secret = "PLAINSECRETZQX41";
    addNote(QStringLiteral("Open"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    Note* locked = addNote(QStringLiteral("Diary"), QStringLiteral("Inbox"), QString::fromLatin1(secret + " and more words"));
    rebuild();
    ASSERT_EQ(find(QString::fromLatin1(secret)).size(), 1);
    // Shows that the text is visible in the raw bytes while the note is indexed. Without this the
    // check for its absence below could pass for the wrong reason.
    ASSERT_TRUE(bytesOf(folder.path()).contains(secret));
    locked->setLocked(true);
    rebuild();
    EXPECT_TRUE(find(QString::fromLatin1(secret)).isEmpty());
    EXPECT_FALSE(bytesOf(folder.path()).contains(secret));
    EXPECT_EQ(find(QStringLiteral("harbour")).size(), 1);
    // The index holds note text in the clear, so neither the group nor others may read the file.
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// Whatever state the file is in, a rebuild leaves an index of exactly the eligible notes.
TEST_F(NoteSearchIndexTest, aRebuildReplacesAFileThatDoesNotReadCannotBeWrittenOrIsHeld)
{
    // spoil gets the path of a finished index and damages it there; name labels the failure
    // output.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
    };
    // The lambda must return void, because a failed ASSERT leaves the enclosing function with a
    // bare return. It leaves the lambda alone, not the whole test.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // The cases are bytes that are no database, 65,536 zero bytes, a valid database whose items
    // table has the wrong columns, and a sound file without write permission.
    const QList<Case> table{
        {"garbage", [&](const QString& path) { writeFile(path, QByteArray(5000, 'x')); }},
        {"zeros", [&](const QString& path) { writeFile(path, QByteArray(1 << 16, '\0')); }},
        {"other columns",
         [&](const QString& path) {
             // Starts from no file, since CREATE would fail on the items table that the index has
             // already made.
             QFile::remove(path);
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-columns"));
             db.setDatabaseName(path);
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec(QStringLiteral("CREATE VIRTUAL TABLE items USING fts5(a, b)"));
             db.close();
             // Lets go of the handle before the connection is removed, as Qt requires.
             db = QSqlDatabase();
             QSqlDatabase::removeDatabase(QStringLiteral("other-columns"));
         }},
        {"read-only", [](const QString& path) { QFile::setPermissions(path, QFile::ReadOwner); }},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, model and index, so one spoiled file cannot affect the
        // next case.
        QTemporaryDir caseFolder;
        ModelHarness caseHarness{caseFolder.path()};
        const QString casePath = NoteSearchIndex::pathIn(caseFolder.path());
        NoteSearchIndex caseIndex{casePath};
        // Uses the text as the title as well, so a word that is still found may have been left in
        // either column.
        const auto note = [&](const QString& text) {
            Note* made = caseHarness.model.context().insert(
                std::make_unique<Note>(text, QStringLiteral("Inbox"), QList<BlockData>{searchParagraph(text)}));
            caseHarness.model.reload();
            return made;
        };
        note(QStringLiteral("harbour"));
        Note* secret = note(QStringLiteral("lighthouse"));
        caseIndex.reindex(caseHarness.model.notes());
        caseIndex.waitForWrites();
        c.spoil(casePath);
        // Locked after the file is spoiled, so the old contents would still answer for
        // "lighthouse". The two searches below thus tell a proper rebuild from an old file left
        // standing.
        secret->setLocked(true);
        caseIndex.reindex(caseHarness.model.notes());
        caseIndex.waitForWrites();
        QString error;
        EXPECT_EQ(NoteSearchIndex::search(casePath, {QStringLiteral("harbour")}, 50, &error).size(), 1) << error.toStdString();
        EXPECT_TRUE(NoteSearchIndex::search(casePath, {QStringLiteral("lighthouse")}).isEmpty());
    }
}

// A folder in the index's place (empty, or holding something) does not keep the index away; what
// it holds is kept beside it.
TEST_F(NoteSearchIndexTest, aFolderWhereTheIndexGoesGivesWayToIt)
{
    addNote(QStringLiteral("Open"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    // The empty folder comes first. The second pass then begins with the index file that the first
    // one made in its place.
    for (const bool holdsAFile : {false, true}) {
        SCOPED_TRACE(holdsAFile ? "holding a file" : "empty");
        // Removes the file of the pass before, as mkpath() cannot make a folder where a file
        // stands.
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));
        if (holdsAFile) {
            QFile kept(path + QStringLiteral("/kept.txt"));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("mine");
        }
        // A new index object for each pass, so it meets the folder as a freshly started app would.
        NoteSearchIndex launched{path};
        launched.reindex(harness.model.notes());
        launched.waitForWrites();
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(find(QStringLiteral("harbour")).size(), 1);
        // Compared with holdsAFile, so the first pass expects no such file and the second expects
        // kept.txt to have moved along with its folder.
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral(".moved-1/kept.txt")), holdsAFile);
    }
}

TEST_F(NoteSearchIndexTest, aSlowReaderNeitherHoldsUpARebuildNorKeepsALockedNoteFindable)
{
    addNote(QStringLiteral("Open"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    Note* secret = addNote(QStringLiteral("Diary"), QStringLiteral("Inbox"), QStringLiteral("lighthouse"));
    rebuild();
    {
        // The reader keeps its shared lock until this block ends, after the rebuild returns. A
        // rebuild that waited for the reader to finish would wait for something that cannot happen
        // until it gives up.
        OtherReader reader(path);
        ASSERT_TRUE(reader.hold(QStringLiteral("BEGIN")));
        secret->setLocked(true);
        rebuild();
    }
    EXPECT_TRUE(find(QStringLiteral("lighthouse")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("harbour")).size(), 1);
}

TEST_F(NoteSearchIndexTest, aFailedRebuildLeavesNoIndexLogsWhyAndIsTriedAFewTimesMore)
{
    Note* secret = addNote(QStringLiteral("Diary"), QStringLiteral("Inbox"), QStringLiteral("lighthouse"));
    rebuild();
    ASSERT_EQ(find(QStringLiteral("lighthouse")).size(), 1);
    // The new file cannot be made where it goes, and another process holds the file, so the
    // change cannot be made in place either.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".new/blocked")));
    // Held in an optional so that the lock can be released in the middle of the test. It is built
    // in place, since a copy would share the connection name and close it when destroyed.
    std::optional<OtherReader> holder(std::in_place, path);
    ASSERT_TRUE(holder->hold(QStringLiteral("BEGIN EXCLUSIVE")));
    LogCapture log;
    // The captured lines are static, so lines from before this point must go or the count of
    // failures below would be off.
    LogCapture::lines.clear();
    secret->setLocked(true);
    index.setDelay(0);
    index.setNotes([this] { return harness.model.notes(); });
    index.reindexNow();
    // The starts are the one good rebuild above, the reindexNow() that fails, and the retries
    // after it. Were maxRetries 3, that would be 5 starts but 4 logged failures, as the first
    // rebuild succeeded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return index.rebuildsStarted() == 1 + 1 + NoteSearchIndex::maxRetries && !index.waiting(); }, 20000));
    index.waitForWrites();
    // Lets anything the last write has queued for this thread run, so that one retry too many
    // would show up in the two checks that follow.
    QCoreApplication::processEvents();
    EXPECT_FALSE(index.waiting());
    EXPECT_EQ(index.rebuildsStarted(), 1 + 1 + NoteSearchIndex::maxRetries);
    // The old file still held the locked note's words, so when it can be neither replaced nor
    // changed it has to go, even while another connection holds it.
    EXPECT_FALSE(QFileInfo::exists(path));
    QString error;
    EXPECT_TRUE(NoteSearchIndex::search(path, {QStringLiteral("lighthouse")}, 50, &error).isEmpty());
    // A missing index is reported by its own error, which tells it apart from a search that found
    // nothing.
    EXPECT_EQ(error, NoteSearchIndex::noIndex);
    const QStringList failures = LogCapture::lines.filter(QStringLiteral("search index: "));
    ASSERT_EQ(failures.size(), 1 + NoteSearchIndex::maxRetries);
    // The reason is the file system's, not an empty text.
    EXPECT_GT(failures.constFirst().section(QStringLiteral("search index: "), 1).trimmed().size(), 3)
        << failures.constFirst().toStdString();

    // Once the obstacle is gone the next change brings the index back.
    holder.reset();
    QDir(path + QStringLiteral(".new")).removeRecursively();
    // Using up the retries does not end indexing: a direct call starts a rebuild again.
    index.reindexNow();
    index.waitForWrites();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The note is still locked, so the index is back but without it.
    EXPECT_TRUE(find(QStringLiteral("lighthouse")).isEmpty());
}

// From the moment a note is locked (by the lock, or again by a redo) no search finds it, even with
// a rebuild of the whole index under way; taking it out changes the file in place.
TEST_F(NoteSearchIndexTest, aLockedNoteLeavesTheIndexAtOnceAndInPlace)
{
    // Connects the model to the index, so that the lock, the undo and the redo below reach the
    // index without a call from the test.
    harness.model.setSearchIndex(&index);
    index.setNotes([this] { return harness.model.notes(); });
    FakeOwnerAuth auth;
    NoteLock lock(harness.model, auth);
    for (int i = 0; i < 300; ++i)
        addNote(QStringLiteral("Note %1").arg(i), QStringLiteral("Inbox"), QStringLiteral("harbour words %1").arg(i));
    Note* diary = addNote(QStringLiteral("Diary"), QStringLiteral("Inbox"), QStringLiteral("lighthouse"));
    // Takes the 301 additions off the undo stack, so that the lock is what the undo further down
    // reverts.
    harness.model.undoManager()->removeAllActions();
    rebuild();
    ASSERT_EQ(find(QStringLiteral("lighthouse")).size(), 1);
    // Taken after the rebuild, which may itself put a new file in place.
    const ino_t inode = indexFileInode(path);

    lock.toggle(*diary);
    // There is no wait between the toggle and this search, so the row must be out of the file by
    // the time toggle() returns.
    EXPECT_TRUE(find(QStringLiteral("lighthouse")).isEmpty());
    EXPECT_EQ(indexFileInode(path), inode);
    // Its words go with the merge that follows removals (at the latest at quit).
    EXPECT_TRUE(index.purgeWaiting());
    // The wait also covers the merge that is still due, as the next line checks; after it the
    // words are gone from the raw bytes too.
    index.waitForWrites();
    EXPECT_FALSE(index.purgeWaiting());
    EXPECT_FALSE(bytesOf(folder.path()).contains("lighthouse"));
    // All 300 other notes match, and the limit in find() cuts the result to 50.
    EXPECT_EQ(find(QStringLiteral("harbour")).size(), 50);
    // There were 301 notes and the diary is out, which leaves 300 stamps. This count is not cut by
    // the search limit.
    EXPECT_EQ(NoteSearchIndex::stamps(path)->size(), 300);

    // Unlocked by an undo, the note comes back with the next rebuild.
    harness.model.undo();
    ASSERT_FALSE(diary->locked());
    index.reindexNow();
    index.waitForWrites();
    ASSERT_EQ(find(QStringLiteral("lighthouse")).size(), 1);
    // A redo locks it again while a rewrite of every other note is under way.
    harness.model.withoutUndo([&] {
        // The renames are made outside the undo stack, since newly recorded actions would discard
        // the redo that the next step depends on. They touch every other note, so the rewrite has
        // plenty to do when the redo comes.
        for (Note* note : harness.model.notes()) {
            if (note != diary)
                note->setTitle(note->title() + QStringLiteral(" renamed"));
        }
    });
    // Called while the diary is still unlocked, so the notes handed to this rebuild include it.
    // The redo then locks it before the writes have been waited for.
    index.reindex(harness.model.notes());
    harness.model.redo();
    ASSERT_TRUE(diary->locked());
    EXPECT_TRUE(find(QStringLiteral("lighthouse")).isEmpty());
    index.waitForWrites();
    // The second look, after the rewrite has ended, catches a rebuild that would put the diary
    // back from its older list of notes.
    EXPECT_TRUE(find(QStringLiteral("lighthouse")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("harbour")).size(), 50);
}

// The lock's child process: a store and an index of 20,000 notes, one note locked and the lock
// stored, then it waits for the kill.
TEST(SearchIndexCrashChild, lockThenWait)
{
    // Unset in an ordinary run of the tests, which then skips this one. The parent test sets it to
    // the folder both processes share.
    const QString folder = qEnvironmentVariable("DORVANE_SEARCH_CRASH_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a child process only";
    ModelHarness harness{folder, TestTime::calendar(), false};
    AppModel& model = harness.model;
    NoteSearchIndex index{NoteSearchIndex::pathIn(folder)};
    model.setSearchIndex(&index);
    index.setNotes([&model] { return model.notes(); });
    FakeOwnerAuth auth;
    NoteLock lock(model, auth);
    model.withoutUndo([&] {
        for (int i = 0; i < 20000; ++i) {
            // Note 12345 alone holds "lighthouse", which lets the parent tell its absence from the
            // loss of other notes.
            const QString text = i == 12345 ? QStringLiteral("lighthouse keeper") : QStringLiteral("harbour words %1").arg(i);
            model.context().insert(std::make_unique<Note>(QStringLiteral("Note %1").arg(i), QStringLiteral("Inbox"),
                                                          QList<BlockData>{searchParagraph(text)}));
        }
    });
    // One reload after all the inserts, where addNote() would do one for each of the 20,000.
    model.reload();
    model.saveNow();
    index.reindex(model.notes());
    index.waitForWrites();
    Note* diary = nullptr;
    for (Note* note : model.notes()) {
        if (note->title() == QStringLiteral("Note 12345"))
            diary = note;
    }
    ASSERT_TRUE(diary);
    std::printf("indexed\n");
    // Standard output to a pipe is buffered in full, so without the flush the parent would not see
    // the line while this process sleeps.
    std::fflush(stdout);
    // Nothing here waits for the index to finish writing. What keeps the note from being found
    // must already be in the file when toggle() and saveNow() have returned.
    lock.toggle(*diary);
    model.saveNow();
    std::printf("stored\n");
    std::fflush(stdout);
    // Keeps the event loop running, so the process is killed as a live app would be and not in the
    // middle of an orderly exit.
    QTest::qWait(120000); // the parent kills it long before
}

TEST(SearchIndexCrash, aLockFollowedAtOnceByAKillLeavesTheNoteUnfindable)
{
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DORVANE_SEARCH_CRASH_FOLDER"), folder.path());
    child.setProcessEnvironment(environment);
    // Starts this same test program with a filter that picks the child test alone.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SearchIndexCrashChild.lockThenWait")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    // Ten minutes for the whole exchange, not for each read, as the child first has to store and
    // index 20,000 notes.
    QDeadlineTimer deadline(600000);
    // The output is gathered over all reads, because the marker may arrive split between two of
    // them. The loop also ends when the child dies early, and the check after it then prints what
    // the child said.
    while (!said.contains("stored\n") && child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("stored\n")) << said.constData() << child.readAllStandardError().constData();
    // On Unix this is SIGKILL, so the child runs no destructors and gets no chance to finish
    // waiting writes.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));

    // The lock is in the store, and the index (as a search from outside finds it) lacks the note.
    {
        // The block closes the store again before the index is looked at; the fetched notes belong
        // to its context and must not be used after that.
        QString error;
        auto store = StoreTestSupport::openStore(folder.path(), &error);
        ASSERT_TRUE(store) << error.toStdString();
        const QList<Note*> locked = store->mainContext().fetch<Note>([](const Note& n) { return n.locked(); });
        ASSERT_EQ(locked.size(), 1);
        EXPECT_EQ(locked.first()->title(), QStringLiteral("Note 12345"));
    }
    const QString path = NoteSearchIndex::pathIn(folder.path());
    QString error;
    EXPECT_TRUE(NoteSearchIndex::search(path, {QStringLiteral("lighthouse")}, 50, &error).isEmpty());
    // The empty result above counts only if the search worked; a missing or unreadable index would
    // also give no items, but with an error.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // 19,999 notes match and the limit leaves 50, which shows that the rest of the index survived
    // the kill.
    EXPECT_EQ(NoteSearchIndex::search(path, {QStringLiteral("harbour")}, 50).size(), 50);
}

TEST_F(NoteSearchIndexTest, theLastWordMatchesAsAPrefixAndQueriesAreBounded)
{
    addNote(QStringLiteral("Lisbon trip"), QStringLiteral("Inbox"), QStringLiteral("tram tickets"));
    rebuild();
    struct Case {
        const char* query;
        qsizetype found;
    };
    // The last word may be the start of a word in the note; those before it must match whole.
    // "trip lisb" finds "Lisbon trip", while "lisb trip" does not, because "lisb" is no longer
    // last. "isbon" fails since a match begins at the start of a word. In "trip -" the dash adds
    // no word, so "trip" decides.
    const Case table[] = {
        {"lisb", 1},     {"lisbon", 1},     {"trip lisb", 1}, {"lisb trip", 0}, {"lis tram", 0},
        {"lisbon tri", 1}, {"tri lisbon", 0}, {"isbon", 0},   {"tickets tra", 1}, {"\"lisb", 1},
        {"lisb\"*", 1},  {"lisb*", 1},       {"*", 0},       {"trip -", 1},
    };
    for (const Case& c : table)
        EXPECT_EQ(find(QString::fromUtf8(c.query)).size(), c.found) << c.query;

    // Huge queries are cut to a few dozen words and a byte cap, and still answer.
    const QString manyWords = QStringLiteral("lisbon ").repeated(170000);
    EXPECT_EQ(NoteSearchIndex::words(manyWords).size(), NoteSearchIndex::maxQueryWords);
    EXPECT_EQ(NoteSearchIndex::bounded(manyWords.split(QLatin1Char(' '))).size(), NoteSearchIndex::maxQueryWords);
    const QString oneWord = QStringLiteral("l").repeated(1 << 20);
    // A single word of 1,048,576 characters cannot be limited by the word count, so here the
    // length cap has to cut it. The 3 leaves room for what the expression puts around the word.
    EXPECT_LE(NoteSearchIndex::matchExpression({oneWord}).size(), NoteSearchIndex::maxQueryLength + 3);
    EXPECT_LE(NoteSearchIndex::matchExpression(manyWords.split(QLatin1Char(' '))).size(), NoteSearchIndex::maxQueryLength * 2);
    // The cut query still consists of "lisbon", so it goes on matching the one note.
    EXPECT_EQ(find(manyWords).size(), 1);
}

// The file as one launch leaves it: its bytes and its inode (a file made anew is another inode).
struct IndexFile {
    QByteArray bytes;
    ino_t inode = 0;
    // Both members must agree, so a file made anew with the very same bytes still counts as
    // changed.
    bool operator==(const IndexFile&) const = default;
};

// A missing file gives empty bytes and inode 0, and two such results compare equal.
IndexFile indexFile(const QString& path)
{
    IndexFile file;
    QFile read(path);
    if (read.open(QIODevice::ReadOnly))
        file.bytes = read.readAll();
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        file.inode = status.st_ino;
    return file;
}

// Each launch has an index object of its own that starts from the file the last one left.
class SearchIndexLaunchTest : public NoteSearchIndexTest {
protected:
    // The index object lives for this call alone, as in one run of the app. The wait ends the run
    // with the file fully written.
    void launch()
    {
        NoteSearchIndex launched{path};
        launched.reindex(harness.model.notes());
        launched.waitForWrites();
    }
    // minutesLater counts from the fixed base time, not from the last call, so successive calls on
    // a note need growing values. The clock is moved before the blocks are set, so that a time
    // taken during the change is the new one.
    void rewrite(Note& note, const QString& text, int minutesLater)
    {
        clock.set(TestTime::worked(calendar).addSecs(60 * minutesLater));
        note.setBlocks({searchParagraph(text)});
    }

    // Declared before clock, whose initialiser reads it.
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
};

TEST_F(SearchIndexLaunchTest, aLaunchWritesOnlyWhatChangedSinceTheLastRun)
{
    Note* changed = addNote(QStringLiteral("Trip"), QStringLiteral("Inbox"), QStringLiteral("harbour ferry"));
    Note* deleted = addNote(QStringLiteral("Orchard"), QStringLiteral("Home"), QStringLiteral("apples pears"));
    Note* moved = addNote(QStringLiteral("Plans"), QStringLiteral("Inbox"), QStringLiteral("lighthouse"));
    launch();
    ASSERT_EQ(find(QStringLiteral("harbour")).size(), 1);

    // An unchanged store leaves the file as it was, not even written again.
    const IndexFile before = indexFile(path);
    launch();
    EXPECT_TRUE(indexFile(path) == before);

    // Changed, deleted and moved while the app was not running.
    rewrite(*changed, QStringLiteral("mountain cabin"), 5);
    harness.model.context().remove(deleted);
    moved->setSpace(QStringLiteral("Work/Plans"));
    // The note was removed from the context directly, so the model has to be reloaded before
    // launch() takes its list of notes.
    harness.model.reload();
    launch();
    EXPECT_TRUE(find(QStringLiteral("harbour")).isEmpty());
    const QList<SearchItem> cabin = find(QStringLiteral("cabin"));
    ASSERT_EQ(cabin.size(), 1);
    EXPECT_EQ(cabin.constFirst(), NoteSearchIndex::item(*changed));
    EXPECT_TRUE(find(QStringLiteral("apples")).isEmpty());
    // Looks at the raw bytes, as the deleted note's text must be gone from the file and not just
    // from the results.
    EXPECT_FALSE(bytesOf(folder.path()).contains("pears"));
    const QList<SearchItem> lighthouse = find(QStringLiteral("lighthouse"));
    ASSERT_EQ(lighthouse.size(), 1);
    EXPECT_EQ(lighthouse.constFirst().keywords, QStringList{QStringLiteral("Work \u203A Plans")});
    // Three notes less the deleted one. The changed and the moved note keep one stamp each.
    EXPECT_EQ(NoteSearchIndex::stamps(path)->size(), 2);

    // A change while a reader holds the file still reaches it.
    {
        OtherReader reader(path);
        ASSERT_TRUE(reader.hold(QStringLiteral("BEGIN")));
        // Ten minutes after the base time, so later than the change at five minutes that the last
        // launch has seen.
        rewrite(*changed, QStringLiteral("meadow"), 10);
        launch();
    }
    EXPECT_EQ(find(QStringLiteral("meadow")).size(), 1);
    EXPECT_TRUE(find(QStringLiteral("cabin")).isEmpty());
}

TEST_F(SearchIndexLaunchTest, anIndexWithoutStampsIsMadeAnewFromTheNotes)
{
    addNote(QStringLiteral("Trip"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    // The format of earlier versions: rows only, one of a note long gone.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier-index"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE VIRTUAL TABLE items USING fts5("
                                              "id UNINDEXED, domain UNINDEXED, title, snippet, keywords, modified UNINDEXED, url UNINDEXED)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO items VALUES ('%1', '%2', 'Gone', 'vanished words', '', '', '')")
                                   .arg(idText(newIdentifier()), NoteSearchIndex::domain)));
        // Releases the statement before the database is closed; the surrounding block then ends
        // the handle before removeDatabase().
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier-index"));
    // Confirms the starting point: a file without stamps gives no value at all, which is not the
    // same as an empty set of stamps.
    EXPECT_FALSE(NoteSearchIndex::stamps(path));
    launch();
    EXPECT_TRUE(find(QStringLiteral("vanished")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("harbour")).size(), 1);
    EXPECT_EQ(NoteSearchIndex::stamps(path)->size(), 1);
}

TEST_F(SearchIndexLaunchTest, theFileKeepsItsSizeOverManyLaunches)
{
    QList<Note*> notes;
    for (int i = 0; i < 300; ++i)
        notes << addNote(QStringLiteral("Note %1").arg(i), QStringLiteral("Inbox"),
            QStringLiteral("words of note %1 about the harbour, the garden and the weekly budget").arg(i));
    launch();
    // The size after one full write is the measure for all later launches.
    const qint64 first = QFileInfo(path).size();
    // Launches with a few notes changed between them, and with none.
    for (int run = 1; run <= 12; ++run) {
        // Picks five notes a run: run 1 takes 7, 38, 69, 100 and 131, run 12 takes 84, 115, 146,
        // 177 and 208. No note comes up twice, so after twelve runs 60 have been rewritten and 240
        // still have their first text.
        for (int i = 0; i < 5; ++i)
            rewrite(*notes[(run * 7 + i * 31) % notes.size()], QStringLiteral("run %1 rewrote this text with new words").arg(run), run);
        launch();
        // The second launch finds nothing changed, and it must not make the file grow either.
        launch();
    }
    // Allows a quarter more than the first size. The multiplication comes first, so the integer
    // division loses less than one byte.
    EXPECT_LE(QFileInfo(path).size(), first * 5 / 4);
    // Counted from the notes themselves rather than written as a number, so the searches below
    // stay right if the choice of notes above is altered.
    const auto unchanged = std::count_if(notes.begin(), notes.end(),
        [](const Note* note) { return note->snippet().contains(QLatin1String("harbour")); });
    // The limit of 1000 is above the 300 notes, so the sizes are true counts and not the limit.
    EXPECT_EQ(NoteSearchIndex::search(path, {QStringLiteral("harbour")}, 1000).size(), unchanged);
    EXPECT_EQ(NoteSearchIndex::search(path, {QStringLiteral("rewrote")}, 1000).size(), notes.size() - unchanged);
}

class SearchProvidersTest : public NoteSearchIndexTest {
protected:
    // Skips where no bus daemon runs. The objects are registered before the service name is taken,
    // so a caller that sees the name also finds them. Both notes contain "basil", but just the
    // first contains "tomatoes".
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon";
        QString error;
        ASSERT_TRUE(registerSearchProviders(server, gnome, krunner, &error)) << error.toStdString();
        ASSERT_TRUE(server.registerService(QStringLiteral("com.brenvik.dorvane")));
        first = addNote(QStringLiteral("Garden plan"), QStringLiteral("Inbox"), QStringLiteral("tomatoes and basil"));
        addNote(QStringLiteral("Shopping"), QStringLiteral("Inbox"), QStringLiteral("basil seeds"));
        rebuild();
    }
    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("com.brenvik.dorvane"), path, interface, method);
        message.setArguments(arguments);
        // The providers live in this same thread, so the wait must keep its event loop running; a
        // plain blocking call would stop them from answering.
        return client.call(message, QDBus::BlockWithGui, PrivateSessionBus::bound);
    }

    // Records which notes the providers ask to open, in order. It is declared before readers,
    // whose callback writes to it.
    QList<QUuid> opened;
    // Both providers share this one object, so a result run from either desktop ends up in opened.
    SearchReaders readers{path, [this](const QUuid& id) { opened << id; }};
    GnomeSearchProvider gnome{readers};
    KRunnerProvider krunner{readers};
    // Declared before the two connections, which are made from it and are destroyed first.
    PrivateSessionBus bus;
    QDBusConnection server = bus.connect(QStringLiteral("app"));
    QDBusConnection client = bus.connect(QStringLiteral("shell"));
    Note* first = nullptr;
};

TEST_F(SearchProvidersTest, gnomeShellFindsDescribesAndOpensNotes)
{
    const QString gnomeInterface = QStringLiteral("org.gnome.Shell.SearchProvider2");
    const QDBusMessage initial = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("GetInitialResultSet"),
                                      {QStringList{QStringLiteral("tomatoes")}});
    ASSERT_EQ(initial.type(), QDBusMessage::ReplyMessage) << initial.errorMessage().toStdString();
    EXPECT_EQ(initial.arguments().constFirst().toStringList(), QStringList{idText(first->uuid())});

    // The earlier result set names just the first note, yet both are expected: the reply follows
    // the new words and is not held to the earlier ids.
    const QDBusMessage both = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("GetSubsearchResultSet"),
                                   {QStringList{idText(first->uuid())}, QStringList{QStringLiteral("basil")}});
    EXPECT_EQ(both.arguments().constFirst().toStringList().size(), 2);

    // The second id is random and belongs to no note. It is left out of the reply, and the known
    // note is still described.
    const QDBusMessage metas = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("GetResultMetas"),
                                    {QStringList{idText(first->uuid()), idText(QUuid::createUuid())}});
    ASSERT_EQ(metas.type(), QDBusMessage::ReplyMessage) << metas.errorMessage().toStdString();
    // The list arrives as a raw D-Bus argument and has to be cast before it can be read.
    const auto list = qdbus_cast<QList<QVariantMap>>(metas.arguments().constFirst());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.constFirst().value(QStringLiteral("id")).toString(), idText(first->uuid()));
    EXPECT_EQ(list.constFirst().value(QStringLiteral("name")).toString(), QStringLiteral("Garden plan"));
    EXPECT_EQ(list.constFirst().value(QStringLiteral("description")).toString(), first->snippet());

    // The last argument is written 0u because D-Bus tells signed from unsigned integers when it
    // matches a call to a method.
    const QDBusMessage activated = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("ActivateResult"),
                                        {idText(first->uuid()), QStringList{QStringLiteral("tomatoes")}, 0u});
    EXPECT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    EXPECT_EQ(opened, QList<QUuid>{first->uuid()});
    // Text that is not an identifier gets an error reply, and the count below shows that nothing
    // more was opened.
    const QDBusMessage malformed = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("ActivateResult"),
                                        {QStringLiteral("../x"), QStringList{}, 0u});
    EXPECT_EQ(malformed.errorName(), QDBusError::errorString(QDBusError::InvalidArgs));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(SearchProvidersTest, krunnerMatchesAndRunsNotes)
{
    const QString runnerInterface = QStringLiteral("org.kde.krunner1");
    // KRunner sends the query as one string. "garden" is in the note's title and "tomatoes" in its
    // text, so the words may match in different columns.
    const QDBusMessage reply =
        call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Match"), {QStringLiteral("garden tomatoes")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The whole signature is compared, so a change in the order or type of the fields sent for a
    // match fails here, even if this program could still read its own reply.
    EXPECT_EQ(reply.signature(), QStringLiteral("a(sssida{sv})"));
    const auto matches = qdbus_cast<QList<RunnerMatch>>(reply.arguments().constFirst());
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.constFirst().id, idText(first->uuid()));
    EXPECT_EQ(matches.constFirst().text, QStringLiteral("Garden plan"));
    EXPECT_GT(matches.constFirst().relevance, 0.0);
    EXPECT_LE(matches.constFirst().relevance, 1.0);

    // The empty second argument stands for no particular action, and the note is simply opened.
    const QDBusMessage run = call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Run"),
                                  {idText(first->uuid()), QString()});
    EXPECT_EQ(run.type(), QDBusMessage::ReplyMessage) << run.errorMessage().toStdString();
    EXPECT_EQ(opened, QList<QUuid>{first->uuid()});
    const QDBusMessage actions = call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Actions"), {});
    EXPECT_EQ(actions.signature(), QStringLiteral("a(sss)"));
}

// Both desktops send words as they are typed.
TEST_F(SearchProvidersTest, bothDesktopsFindTheStartOfTheLastWord)
{
    const QDBusMessage runner =
        call(KRunnerProvider::objectPath, QStringLiteral("org.kde.krunner1"), QStringLiteral("Match"), {QStringLiteral("gard")});
    // value(0) gives an empty variant when a reply has no arguments, so the check fails cleanly
    // where constFirst() would read from an empty list.
    EXPECT_EQ(qdbus_cast<QList<RunnerMatch>>(runner.arguments().value(0)).size(), 1);
    const QDBusMessage gnomeReply = call(GnomeSearchProvider::objectPath, QStringLiteral("org.gnome.Shell.SearchProvider2"),
                                         QStringLiteral("GetInitialResultSet"), {QStringList{QStringLiteral("tomat")}});
    EXPECT_EQ(gnomeReply.arguments().value(0).toStringList(), QStringList{idText(first->uuid())});
}

// A query waiting for the index file leaves the app's own events running.
TEST_F(SearchProvidersTest, aQueryIsAnsweredOffTheGuiThread)
{
    const QString runnerInterface = QStringLiteral("org.kde.krunner1");
    // Held by pointer so that the exclusive lock can be dropped in mid-test, once the query is
    // known to be waiting on it.
    auto held = std::make_unique<OtherReader>(path);
    ASSERT_TRUE(held->hold(QStringLiteral("BEGIN EXCLUSIVE")));
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("com.brenvik.dorvane"), KRunnerProvider::objectPath,
                                                          runnerInterface, QStringLiteral("Match"));
    message.setArguments({QStringLiteral("garden")});
    QDBusPendingCall pending = client.asyncCall(message, PrivateSessionBus::bound);
    // The call reaches the provider, which hands it to a reader thread and returns to the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return krunner.queries().activeThreadCount() == 1 || pending.isFinished(); },
                                PrivateSessionBus::bound));
    // The wait above also ends if the reply has come, so this check makes sure that it ended
    // because a reader thread is busy.
    EXPECT_FALSE(pending.isFinished());
    held.reset();
    // Blocks this thread without running its event loop, so the reply has to be sent without help
    // from the GUI thread.
    pending.waitForFinished();
    ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
    EXPECT_EQ(qdbus_cast<QList<RunnerMatch>>(pending.reply().arguments().value(0)).size(), 1);
}

TEST(SearchReadersTest, aResultOpensItsNoteInTheNotesWindow)
{
    QTemporaryDir folder;
    NotesHarness harness(folder.path());
    Note* note = harness.model.context().insert(
        std::make_unique<Note>(QStringLiteral("Garden"), QStringLiteral("Inbox"), QList<BlockData>{searchParagraph(QStringLiteral("x"))}));
    harness.model.reload();
    // throughLinks() returns the function that opens a note, and it is called at once with this
    // id. The note must become the selected one and the window be shown exactly once.
    SearchReaders::throughLinks(harness.model)(note->uuid());
    EXPECT_EQ(harness.model.selectedNote(), note->uuid());
    EXPECT_EQ(harness.window.shows, 1);
}

} // namespace
