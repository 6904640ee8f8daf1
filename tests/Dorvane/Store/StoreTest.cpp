/*
 * Checks that the store keeps what it is given, using files in temporary folders as well as memory
 * stores. The usual path is to change objects in a store's main context, save, let the store go,
 * open the folder again and compare objects by identifier. A second raw connection reads or alters
 * the file behind the context's back, so a check sees what was committed and not what is in
 * memory. Start-up rules are tested by running this program again as a child, chosen by a test
 * filter and an environment variable. A store holds a lock while open, so it must be gone before
 * its folder is reopened.
 */
#include "Store/ArchivedItem.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "Store/UndoManager.h"
#include "Store/Clock.h"

#include "QtTestApp.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstdio>
#include <unistd.h>

using namespace StoreTestSupport;

namespace {

// Entities are told apart by address, as each class has one shared description. Whatever matches
// none of the tests becomes an ArchivedItem, so a class added to the model needs its own branch
// here, or its values would be set on an object of the wrong class.
std::unique_ptr<PersistentObject> makeDefault(const Entity& entity)
{
    if (&entity == &Sticky::entity())
        return std::make_unique<Sticky>();
    if (&entity == &Pad::entity())
        return std::make_unique<Pad>();
    if (&entity == &Note::entity())
        return std::make_unique<Note>();
    if (&entity == &Database::entity())
        return std::make_unique<Database>();
    if (&entity == &DesktopSet::entity())
        return std::make_unique<DesktopSet>();
    if (&entity == &TodayItem::entity())
        return std::make_unique<TodayItem>();
    if (&entity == &NoteVersion::entity())
        return std::make_unique<NoteVersion>();
    return std::make_unique<ArchivedItem>();
}

// A value unlike the default, chosen to catch lossy columns: 64-bit integers beyond a
// double's precision, the full 32-bit range, milliseconds, NUL bytes, SQL and RTF syntax.
QVariant sampleValue(const Entity& entity, int attribute, int seed)
{
    // The seed goes into most of the values, so that two columns of the same type hold different
    // ones and a mix-up shows.
    const AttributeSpec& spec = entity.attributes[size_t(attribute)];
    switch (spec.type) {
    case AttributeType::Uuid:
        return QUuid::createUuid();
    case AttributeType::Text:
        return QStringLiteral("x'); DROP TABLE \"Sticky\"; -- \\{é}\n✓ %1").arg(seed);
    case AttributeType::Double:
        // Seed 0 gives -1.2345678. The factor is seed + 1 so that the result is never zero.
        return -1234.5678e-3 * (seed + 1);
    case AttributeType::Integer:
        // The number is one past 2 to the power 53, made negative. A double cannot hold it and
        // would give ...992 in place of ...993.
        return QVariant::fromValue(qint64(-9007199254740993LL) - seed);
    case AttributeType::UInt32:
        // The largest unsigned 32-bit number, less the seed. It does not fit a signed 32-bit
        // integer, so a column read as signed would show.
        return QVariant::fromValue(quint32(4294967295u - quint32(seed)));
    case AttributeType::Boolean:
        // An optional flag is absent by default, so true already differs; otherwise the default is
        // turned round.
        return spec.optional ? true : !spec.value.toBool();
    case AttributeType::Date:
        // The last three digits are 123 milliseconds, which a column storing whole seconds would
        // drop.
        return QDateTime::fromMSecsSinceEpoch(1773237600123LL + seed, QTimeZone::utc());
    case AttributeType::Bytes:
        // The length is given because the data starts with a NUL byte. Ten also takes in the
        // literal's closing NUL, so there is one in the middle of the value too, ahead of the
        // seed's digits.
        return QByteArray(QByteArray("\0\xff{\"a\":1}", 10) + QByteArray::number(seed));
    }
    return {};
}

// Compares attribute by attribute, including the identifier. Whether a value is present is
// compared on its own, so an absent value on one side is reported as such. The trace adds the
// class and attribute name to each failure.
void expectSameValues(const PersistentObject& expected, const PersistentObject& actual)
{
    const Entity& entity = expected.entity();
    for (int i = 0; i < int(entity.attributes.size()); ++i) {
        SCOPED_TRACE(entity.name.toStdString() + "." + entity.attributes[size_t(i)].name);
        EXPECT_EQ(expected.value(i).isValid(), actual.value(i).isValid());
        EXPECT_EQ(expected.value(i), actual.value(i)) << expected.value(i).toString().toStdString() << " vs "
                                                      << actual.value(i).toString().toStdString();
    }
}

// Relies on attribute 0 being the identifier in every entity. Gives null when no object has it,
// which callers must check.
const PersistentObject* findByUuid(ModelContext& context, const Entity& entity, const QVariant& uuid)
{
    for (const PersistentObject* object : context.objects(entity)) {
        if (object->value(0) == uuid)
            return object;
    }
    return nullptr;
}

// A detached object holding the same values, to compare with what a reopened store reads.
std::unique_ptr<PersistentObject> copyOf(const PersistentObject& object)
{
    // Every attribute is overwritten, the identifier included, so the copy can later be matched
    // with the stored object. The copy belongs to no context and so outlives the store, which the
    // objects in a context do not.
    auto copy = makeDefault(object.entity());
    for (int i = 0; i < int(object.entity().attributes.size()); ++i)
        copy->setValue(i, object.value(i));
    return copy;
}

// Each expected object is in the store of the folder, found by its identifier, with the same values.
void expectStoreHolds(const QString& folder, const std::vector<std::unique_ptr<PersistentObject>>& expected)
{
    // Opens the folder itself, so the caller's store has to be closed by then. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    QString error;
    auto reopened = openStore(folder, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    for (const auto& object : expected) {
        const PersistentObject* loaded = findByUuid(reopened->mainContext(), object->entity(), object->value(0));
        ASSERT_NE(loaded, nullptr);
        expectSameValues(*object, *loaded);
    }
}

} // namespace

TEST(Store, everyClassSurvivesSaveCloseAndReopen)
{
    QTemporaryDir dir;
    // Values of the three kinds per class: every attribute set, defaults with optional
    // texts and bytes present but empty, and plain defaults (optionals absent).
    std::vector<std::unique_ptr<PersistentObject>> expected;
    {
        auto store = openStore(dir.path());
        ASSERT_TRUE(store);
        ModelContext& context = store->mainContext();
        // The seed keeps counting across attributes and classes and is not restarted for each
        // object.
        int seed = 0;
        for (const Entity* entity : modelList()) {
            auto full = makeDefault(*entity);
            for (int i = 0; i < int(entity->attributes.size()); ++i)
                full->setValue(i, sampleValue(*entity, i, seed++));
            auto empty = makeDefault(*entity);
            for (int i = 0; i < int(entity->attributes.size()); ++i) {
                const AttributeSpec& spec = entity->attributes[size_t(i)];
                if (spec.optional && spec.type == AttributeType::Text)
                    empty->setValue(i, QString::fromLatin1(""));
                if (spec.optional && spec.type == AttributeType::Bytes)
                    empty->setValue(i, QByteArray(""));
            }
            auto plain = makeDefault(*entity);
            // The copies are taken before the objects are moved into the context, after which
            // these pointers are empty.
            for (auto* object : {full.get(), empty.get(), plain.get()})
                expected.push_back(copyOf(*object));
            context.insert(std::move(full));
            context.insert(std::move(empty));
            context.insert(std::move(plain));
        }
        QString error;
        ASSERT_TRUE(context.save(&error)) << error.toStdString();
        EXPECT_FALSE(context.hasChanges());
    }
    {
        auto reopened = openStore(dir.path());
        ASSERT_TRUE(reopened);
        // Counting the objects catches rows written twice, which a search by identifier would not
        // notice.
        for (const Entity* entity : modelList())
            EXPECT_EQ(reopened->mainContext().objects(*entity).size(), 3u) << entity->name.toStdString();
    }
    expectStoreHolds(dir.path(), expected);
}

// A save writes only the columns that changed: edits saved in rounds of different columns
// come back whole, each value in its own column.
TEST(Store, everyClassSurvivesEditsSavedInRoundsAndReopen)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<PersistentObject>> expected;
    {
        auto store = openStore(dir.path());
        ASSERT_TRUE(store);
        ModelContext& context = store->mainContext();
        std::vector<PersistentObject*> stored;
        // The pointers are owned by the context and die with the store. That is why the copies at
        // the end are made inside this block.
        for (const Entity* entity : modelList())
            stored.push_back(context.insert(makeDefault(*entity)));
        ASSERT_TRUE(context.save());
        // The odd attributes, the even ones, then the last alone; the first (the identifier
        // the objects are found by) stays.
        int seed = 0;
        for (int round = 0; round < 3; ++round) {
            for (PersistentObject* object : stored) {
                const int count = int(object->entity().attributes.size());
                for (int i = 1; i < count; ++i) {
                    // With five attributes, round 0 sets 1 and 3, round 1 sets 2 and 4, and round
                    // 2 sets 4 alone. Each save thus has a different set of changed columns, down
                    // to a single one.
                    if (round == 2 ? i == count - 1 : i % 2 != round)
                        object->setValue(i, sampleValue(object->entity(), i, seed++));
                }
            }
            QString error;
            ASSERT_TRUE(context.save(&error)) << error.toStdString();
        }
        // Copied after the last round, since the final attribute may have been written twice and
        // only its latest value counts.
        for (const PersistentObject* object : stored)
            expected.push_back(copyOf(*object));
    }
    expectStoreHolds(dir.path(), expected);
}

TEST(Store, textWithAnUnpairedSurrogateKeepsTheCharactersAroundIt)
{
    QTemporaryDir dir;
    const auto text = [](std::initializer_list<char16_t> units) {
        return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()));
    };
    struct Case {
        QString typed;
        QString stored;
    };
    // 0xD83D is the first half of a pair and 0xDE00 the second. Each half without its partner
    // becomes one U+FFFD, so the length stays the same. In the last case the first two units form
    // a proper pair and are kept, while the extra second half is replaced.
    const Case cases[] = {
        {text({u'a', 0xD83D, u'b', u'c'}), text({u'a', 0xFFFD, u'b', u'c'})},
        {text({u'a', 0xDE00, u'b'}), text({u'a', 0xFFFD, u'b'})},
        {text({u'a', 0xD83D}), text({u'a', 0xFFFD})},
        {text({0xD83D, 0xDE00, 0xDE00, u'x'}), text({0xD83D, 0xDE00, 0xFFFD, u'x'})},
    };
    // The identifiers are in the order of the cases, so each sticky is found again without relying
    // on the order the store returns.
    QList<QUuid> ids;
    {
        auto store = openStore(dir.path());
        for (const Case& c : cases) {
            Sticky* sticky = store->mainContext().insert(std::make_unique<Sticky>());
            sticky->setPlainText(c.typed);
            ids << sticky->uuid();
        }
        ASSERT_TRUE(store->mainContext().save());
    }
    auto store = openStore(dir.path());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QList<Sticky*> found = store->mainContext().fetch<Sticky>([&](const Sticky& s) { return s.uuid() == ids[i]; });
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first()->plainText(), cases[i].stored) << i;
    }
}

TEST(Store, fetchSeesUnsavedInsertsAndHidesUnsavedDeletes)
{
    Clock::Fixed clock(QDateTime(QDate(2026, 3, 11), QTime(14, 0), QTimeZone::utc()));
    auto store = memoryStore();
    ModelContext& context = store->mainContext();
    EXPECT_FALSE(context.hasChanges());
    // Inserted first but with the latest time, 14:00. The order of insertion thus differs from the
    // order by age, and the sorted fetch cannot pass by accident.
    Sticky* c = context.insert(std::make_unique<Sticky>());
    clock.set(QDateTime(QDate(2026, 3, 11), QTime(13, 0), QTimeZone::utc()));
    Sticky* a = context.insert(std::make_unique<Sticky>());
    Sticky* archived = context.insert(std::make_unique<Sticky>());
    archived->setArchived(true);
    Sticky* gone = context.insert(std::make_unique<Sticky>());
    ASSERT_TRUE(context.save());
    EXPECT_FALSE(context.hasChanges());

    clock.set(QDateTime(QDate(2026, 3, 11), QTime(13, 30), QTimeZone::utc()));
    Sticky* b = context.insert(std::make_unique<Sticky>());
    // Removing a saved sticky marks it deleted and takes it out of its context at once, though its
    // row stays in the file until the next save.
    context.remove(gone);
    EXPECT_TRUE(context.hasChanges());
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(gone->context(), nullptr);

    const auto active = [](const Sticky& s) { return !s.archived(); };
    const auto oldestFirst = [](const Sticky& x, const Sticky& y) { return x.created() < y.created(); };
    // By creation time these are 13:00, 13:30 and 14:00. The unsaved b is in the list; the
    // archived sticky is dropped by the filter and the removed one by the context.
    const QList<Sticky*> expected{a, b, c};
    EXPECT_EQ(context.fetch<Sticky>(active, oldestFirst), expected);
    EXPECT_EQ(context.count<Sticky>(active), 3);
    // The identity map: the same stored sticky is the same object on every fetch.
    EXPECT_EQ(context.fetch<Sticky>(active, oldestFirst).first(), a);

    // Inserted and deleted before any save: nothing to save.
    ASSERT_TRUE(context.save());
    Sticky* brief = context.insert(std::make_unique<Sticky>());
    context.remove(brief);
    EXPECT_FALSE(context.hasChanges());
    // Writing the value already held is no change.
    a->setPlainText(a->plainText());
    EXPECT_FALSE(context.hasChanges());
    // A real change has to be noticed, which shows that the check before it did not pass only
    // because changes are never seen.
    a->setPlainText(QStringLiteral("milk"));
    EXPECT_TRUE(context.hasChanges());
}

TEST(Store, failedSaveRollsBackAndKeepsChanges)
{
    QTemporaryDir dir;
    auto store = openStore(dir.path());
    ASSERT_TRUE(store);
    ModelContext& context = store->mainContext();
    RawConnection raw(store->filePath());
    // The trigger makes SQLite refuse every insert into the note table, so a save fails partway
    // through. Its message has to reach the caller's error text.
    ASSERT_TRUE(raw.exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON \"Note\" BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));

    Sticky* sticky = context.insert(std::make_unique<Sticky>());
    sticky->setPlainText(QStringLiteral("typed by the user"));
    context.insert(std::make_unique<Note>());
    QString error;
    EXPECT_FALSE(context.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("disk says no"))) << error.toStdString();
    EXPECT_TRUE(context.hasChanges());
    // The sticky was written before the note failed, and rolled back with it.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM \"Sticky\"")).toInt(), 0);

    // Nothing is inserted again before the second save. It works only if the failed one left both
    // objects marked as unsaved; had the sticky been taken for saved, its row would be missing
    // now.
    ASSERT_TRUE(raw.exec(QStringLiteral("DROP TRIGGER refuse")));
    ASSERT_TRUE(context.save(&error)) << error.toStdString();
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT \"plainText\" FROM \"Sticky\"")).toString(), "typed by the user");
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM \"Note\"")).toInt(), 1);
}

// A note's blocks and search text stay in the file until read; nothing that happens to the
// note meanwhile may lose them.
TEST(Store, deferredValuesOfANoteAreNeverLost)
{
    QTemporaryDir dir;
    // Each note gets its own number added to these bytes, so a value that lands on the wrong note
    // is noticed.
    const QByteArray blocks = QByteArray("[{\"text\":\"milk\"}]");
    {
        auto store = openStore(dir.path());
        ASSERT_TRUE(store);
        for (int i = 0; i < 4; ++i) {
            auto note = std::make_unique<Note>();
            note->setTitle(QStringLiteral("Note %1").arg(i));
            note->setBlocksData(blocks + QByteArray::number(i));
            note->setSearchText(QStringLiteral("search %1").arg(i));
            store->mainContext().insert(std::move(note));
        }
        ASSERT_TRUE(store->mainContext().save());
    }
    // The notes must be loaded by a new store. In the one that created them the values are already
    // in memory, and nothing would be left to read later.
    auto store = openStore(dir.path());
    ASSERT_TRUE(store);
    store->attachUndoManager();
    ModelContext& context = store->mainContext();
    // The indexes below count on a fetch without sorting to give the notes in the order they were
    // inserted.
    QList<Note*> notes = context.fetch<Note>();
    ASSERT_EQ(notes.size(), 4);
    RawConnection raw(store->filePath());
    // Reads through the second connection, so it sees only what has been committed. The row is
    // found by its title, which therefore has to stay "Note 0", "Note 1" and so on.
    const auto stored = [&](int i) {
        return raw.scalar(QStringLiteral("SELECT \"blocksData\" FROM \"Note\" WHERE \"title\" = 'Note %1'").arg(i)).toByteArray();
    };

    // Another attribute changes and is saved: the unread columns are written back as they were.
    notes[0]->setTitle(QStringLiteral("Note 0"));
    // The title was set to the value it already had, so this is the only real change to the note.
    notes[0]->setPinned(true);
    ASSERT_TRUE(context.save());
    EXPECT_EQ(stored(0), blocks + "0");
    EXPECT_EQ(notes[0]->searchText(), "search 0");

    // Deleted and saved, its row is gone; undone and saved, it comes back whole.
    context.undoManager()->withGroup(QStringLiteral("Delete"), [&] { context.remove(notes[1]); });
    // After this save the file no longer has the row. The undo can bring back the blocks only if
    // they were taken from the file before the row was deleted.
    ASSERT_TRUE(context.save());
    EXPECT_TRUE(stored(1).isEmpty());
    context.undoManager()->undo();
    ASSERT_TRUE(context.save());
    EXPECT_EQ(stored(1), blocks + "1");
    EXPECT_EQ(notes[1]->blocksData(), blocks + "1");

    // Undoing a change of a value never read brings back the stored one.
    context.undoManager()->withGroup(QStringLiteral("Edit"), [&] { notes[2]->setBlocksData(QByteArray("[]")); });
    // The old value was not in memory when the edit was made, so undo must give the stored bytes
    // and not an absent value.
    context.undoManager()->undo();
    EXPECT_EQ(notes[2]->blocksData(), blocks + "2");

    // Closed with values never read, the file keeps them.
    QString error;
    EXPECT_TRUE(store->close(&error)) << error.toStdString();
    // A save after the close fails, so automatic saving is switched off for the time the context
    // still lives.
    context.setAutosaveEnabled(false);
    store.reset();
    auto reopened = openStore(dir.path());
    ASSERT_TRUE(reopened);
    const QList<Note*> again = reopened->mainContext().fetch<Note>();
    ASSERT_EQ(again.size(), 4);
    EXPECT_EQ(again[3]->blocksData(), blocks + "3");
    EXPECT_EQ(again[3]->searchText(), "search 3");
}

// Reading a deferred value of every note in one pass gives each its stored value, a part at a time
// when asked, and never overwrites a value changed since the load (saved or not) or a deleted one.
TEST(Store, readingAheadGivesEachNoteItsStoredValueAndKeepsNewerOnes)
{
    QTemporaryDir dir;
    {
        auto store = openStore(dir.path());
        ASSERT_TRUE(store);
        for (int i = 0; i < 7; ++i) {
            auto note = std::make_unique<Note>();
            note->setTitle(QStringLiteral("Note %1").arg(i));
            note->setSearchText(QStringLiteral("search %1").arg(i));
            store->mainContext().insert(std::move(note));
        }
        ASSERT_TRUE(store->mainContext().save());
    }
    auto store = openStore(dir.path());
    ASSERT_TRUE(store);
    ModelContext& context = store->mainContext();
    const QList<Note*> notes = context.fetch<Note>();
    ASSERT_EQ(notes.size(), 7);
    notes[1]->setSearchText(QStringLiteral("changed, unsaved"));
    notes[5]->setSearchText(QStringLiteral("changed, saved"));
    ASSERT_TRUE(context.save());
    // Removed but not saved: the row is still in the file, and reading ahead must pass over it.
    context.remove(notes[3]);
    auto* added = context.insert(std::make_unique<Note>());
    // This note has no row yet, so its text exists only in memory.
    added->setSearchText(QStringLiteral("new"));
    // Overwrite the stored texts behind the context's back: only values still waiting are read.
    RawConnection raw(store->filePath());
    // Every row now reads "stored " and its title, such as "stored Note 0". A text in that form
    // must have come from the file after this point, and any other was kept from memory.
    ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE \"Note\" SET \"searchText\" = 'stored ' || \"title\"")));

    // Notes 0, 2, 4 and 6 are still waiting for their text. A part of 2 leaves some of them over,
    // so the answer is false; the next call has no limit, finishes the rest and answers true.
    EXPECT_FALSE(context.readAhead(Note::entity(), Note::Attr::searchText, 2));
    EXPECT_TRUE(context.readAhead(Note::entity(), Note::Attr::searchText));
    // Note 3 is missing because it was removed, and the note added last comes at the end.
    const QStringList expected{QStringLiteral("stored Note 0"), QStringLiteral("changed, unsaved"),
        QStringLiteral("stored Note 2"), QStringLiteral("stored Note 4"), QStringLiteral("changed, saved"),
        QStringLiteral("stored Note 6"), QStringLiteral("new")};
    QStringList texts;
    for (const Note* note : context.fetch<Note>())
        texts << note->searchText();
    EXPECT_EQ(texts, expected);
    // With nothing left to read the answer is true even for a limited part, so a caller can repeat
    // the call until it gets true.
    EXPECT_TRUE(context.readAhead(Note::entity(), Note::Attr::searchText, 2));
}

TEST(Store, mainContainerSavesOnItsOwnInWalMode)
{
    QTemporaryDir dir;
    auto store = makeContainer(false, dir.path());
    ASSERT_EQ(store->configuration().name, "Dorvane");
    EXPECT_FALSE(store->configuration().inMemory);
    EXPECT_EQ(store->filePath(), QDir(dir.path()).filePath(QStringLiteral("Dorvane.sqlite")));
    ModelContext& context = store->mainContext();
    EXPECT_TRUE(context.autosaveEnabled());
    // An undo manager is there from the start, and opening the store has left nothing in it to
    // undo.
    ASSERT_NE(context.undoManager(), nullptr);
    EXPECT_FALSE(context.undoManager()->canUndo());

    RawConnection raw(store->filePath());
    // WAL mode is recorded in the database file itself, so a second connection reports it as well.
    EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), "wal");
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT value FROM \"DorvaneMeta\" WHERE key = 'version'")).toString(), "1.0.0");

    // The short delay keeps the test quick. No save is called: qWaitFor keeps the event loop
    // running, which lets the automatic save happen, and gives up after five seconds.
    context.setAutosaveDelay(10);
    context.insert(std::make_unique<TodayItem>(QStringLiteral("Water plants"), false, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !context.hasChanges(); }, 5000));
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT \"text\" FROM \"TodayItem\"")).toString(), "Water plants");
}

// One way for a store file to be unusable. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct OpenFailure {
    const char* name;
    // Leaves a store file in the folder that must not open; may return a lock to hold.
    std::function<std::unique_ptr<QLockFile>(const QString& folder)> prepare;
};

class StoreOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(StoreOpenFailure, fallsBackToAnEmptyStoreAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Dorvane.sqlite"));
    // Kept until the end of the test, because destroying a QLockFile releases the lock. The cases
    // that need no lock return null.
    const auto lock = GetParam().prepare(dir.path());
    const QByteArray before = fileBytes(path);
    // Without a file to begin with, the comparison at the end would only match nothing with
    // nothing.
    ASSERT_FALSE(before.isEmpty());
    {
        auto store = makeContainer(false, dir.path());
        EXPECT_TRUE(storeFailed());
        EXPECT_EQ(store->configuration().name, "DorvaneFallback");
        EXPECT_TRUE(store->configuration().inMemory);
        ModelContext& context = store->mainContext();
        for (const Entity* entity : modelList())
            EXPECT_TRUE(context.objects(*entity).empty());
        // Writable, and Undo works there too.
        ASSERT_NE(context.undoManager(), nullptr);
        // The sticky is saved before it is undone, so undo has to work across a save in the memory
        // store as well.
        context.undoManager()->withGroup(QStringLiteral("New Sticky"), [&] { context.insert(std::make_unique<Sticky>()); });
        EXPECT_TRUE(context.save());
        context.undoManager()->undo();
        EXPECT_EQ(context.count<Sticky>(), 0);
    }
    // Compared after the fallback store is gone, so that anything written while closing it would
    // show too.
    EXPECT_EQ(fileBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Store, StoreOpenFailure,
    ::testing::Values(
        OpenFailure{"corruptFile",
            [](const QString& folder) {
                QFile file(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite")));
                file.open(QIODevice::WriteOnly);
                // 4400 bytes that do not begin with the SQLite header. The file is written out and
                // closed when `file` is destroyed on return.
                file.write(QByteArray("not a database at all ").repeated(200));
                return std::unique_ptr<QLockFile>();
            }},
        OpenFailure{"wrongSchemaVersion",
            [](const QString& folder) {
                {
                    // The store lives only in this block. It has to let go of the file before the
                    // row is changed from outside.
                    auto store = openStore(folder);
                    store->mainContext().insert(std::make_unique<Pad>(QStringLiteral("Kept")));
                    store->mainContext().save();
                }
                RawConnection raw(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite")));
                // A store made by this program records version 1.0.0, so 2.0.0 belongs to another
                // schema.
                raw.exec(QStringLiteral("UPDATE \"DorvaneMeta\" SET value = '2.0.0' WHERE key = 'version'"));
                return std::unique_ptr<QLockFile>();
            }},
        OpenFailure{"heldByAnotherInstance",
            [](const QString& folder) {
                {
                    auto store = openStore(folder);
                    store->mainContext().insert(std::make_unique<Pad>(QStringLiteral("Kept")));
                    store->mainContext().save();
                }
                // The lock file is the database path with ".lock" added, the same one an open
                // store holds. It can be taken here only because the store in the block above is
                // gone.
                auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite.lock")));
                lock->lock();
                return lock;
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Store, testRunRule)
{
    const QString program = QStringLiteral("/usr/bin/dorvane");
    EXPECT_TRUE(isTestRun({program, QStringLiteral("-uiTesting")}, false));
    EXPECT_TRUE(isTestRun({program}, true)); // the variable, even empty
    EXPECT_TRUE(isTestRun({QStringLiteral("-uiTesting")}, false)); // the program path counts
    // The argument has to match exactly: neither an added value nor a second dash is accepted.
    EXPECT_FALSE(isTestRun({program, QStringLiteral("-uiTesting=1")}, false));
    EXPECT_FALSE(isTestRun({program, QStringLiteral("--uiTesting")}, false));
    EXPECT_FALSE(isTestRun({program}, false));
}

// Runs in a child started by `testRunsGetAnEmptyMemoryStore`.
TEST(StoreChild, testRun)
{
    // In an ordinary run of all tests the variable is not set, so the test skips itself.
    if (!qEnvironmentVariableIsSet("DORVANE_TEST_CHILD"))
        GTEST_SKIP() << "runs as a child process only";
    ASSERT_TRUE(isTesting());
    // Called with the same false that gives a store on disk elsewhere, so the memory store below
    // comes from the test run rule alone.
    auto store = makeContainer(false);
    EXPECT_FALSE(storeFailed());
    EXPECT_TRUE(store->configuration().inMemory);
    EXPECT_EQ(store->mainContext().count<Pad>(), 0);
    store->mainContext().insert(std::make_unique<Pad>(QStringLiteral("Never saved")));
    EXPECT_TRUE(store->mainContext().save());
    // The parent put a real store in that folder, so the data folder of a test run has to be a
    // different one.
    EXPECT_NE(dataFolder(), QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("dorvane")));
}

TEST(Store, testRunsGetAnEmptyMemoryStore)
{
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("dorvane"));
    {
        // A real store with one pad lies where the child would look for the user's data. If the
        // child opened it, its count of pads would be 1 and not 0.
        auto store = openStore(folder);
        store->mainContext().insert(std::make_unique<Pad>(QStringLiteral("On disk")));
        ASSERT_TRUE(store->mainContext().save());
    }
    const QByteArray before = fileBytes(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite")));
    struct Case {
        QStringList arguments;
        bool variable;
    };
    // One case has only the argument and the other only the variable, so each has to be enough by
    // itself.
    for (const Case& c : {Case{{QStringLiteral("-uiTesting")}, false}, Case{{}, true}}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DORVANE_TEST_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        // Removed first, because the variable may be set for this process too and would then make
        // the argument case pass for the wrong reason.
        environment.remove(QStringLiteral("XCTestConfigurationFilePath"));
        if (c.variable)
            environment.insert(QStringLiteral("XCTestConfigurationFilePath"), QString());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--gtest_filter=StoreChild.testRun")} + c.arguments);
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough: a child that skips its test, or whose filter matches none,
        // also ends with 0.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    // The child reported its save as done, yet the file on disk must not have changed by a byte.
    EXPECT_EQ(fileBytes(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite"))), before);
}

// After the store is closed its main file alone holds everything: no log beside it, no lock.
TEST(Store, closingFoldsTheLogIntoTheMainFileAndReleasesTheLock)
{
    QTemporaryDir dir;
    auto store = makeContainer(false, dir.path());
    ASSERT_FALSE(store->configuration().inMemory);
    ModelContext& context = store->mainContext();
    for (int i = 0; i < 50; ++i)
        context.insert(std::make_unique<Pad>(QStringLiteral("Pad %1").arg(i)));
    ASSERT_TRUE(context.save());
    const QString path = store->filePath();
    // Shows that the lock file is there while the store is open, which gives its absence after the
    // close a meaning.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".lock")));

    QString error;
    EXPECT_TRUE(store->close(&error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
    // The size is 0 both for an empty log and for one that was deleted, and either is fine here.
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    // Saving after the close fails and says so.
    context.insert(std::make_unique<Pad>(QStringLiteral("Too late")));
    EXPECT_FALSE(context.save(&error));
    EXPECT_FALSE(error.isEmpty());
    // The late pad stays unsaved for good, so automatic saving is turned off and does not keep
    // trying.
    context.setAutosaveEnabled(false);

    QTemporaryDir copy;
    // Only the main file is copied, so nothing left in a log could help. The count of 50 also
    // shows that the late pad did not get in.
    ASSERT_TRUE(QFile::copy(path, QDir(copy.path()).filePath(QStringLiteral("Dorvane.sqlite"))));
    auto reopened = openStore(copy.path());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->mainContext().count<Pad>(), 50);
}

// Runs in a child started by `aStaleLockInAFolderThatCannotBeWrittenIsNotCalledInUse`.
TEST(StoreChild, staleLock)
{
    if (!qEnvironmentVariableIsSet("DORVANE_TEST_STALE_LOCK"))
        GTEST_SKIP() << "runs as a child process only";
    // Permissions do not bind the superuser: the child gives that up first.
    if (::geteuid() == 0) {
        // The group has to be given up first, as a process that is no longer the superuser may not
        // change it.
        ASSERT_TRUE(::setgid(65534) == 0 && ::setuid(65534) == 0);
    }
    QString error;
    // Opened directly and not through the container, which would fall back to a memory store; here
    // the error text itself is wanted.
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, qEnvironmentVariable("DORVANE_TEST_STALE_LOCK")},
        modelList(), storeSchemaVersion, &error);
    EXPECT_FALSE(store);
    // The parent reads this line from the child's standard output.
    std::printf("error: %s\n", qPrintable(error));
}

TEST(Store, aStaleLockInAFolderThatCannotBeWrittenIsNotCalledInUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("dorvane"));
    {
        auto store = openStore(folder);
        ASSERT_TRUE(store);
    }
    // A lock left by a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted(10000));
    // The number has to be read while the process is known to have started, since QProcess gives 0
    // once it has ended. Waiting for the end afterwards makes it the number of a process that is
    // gone.
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    QFile lock(QDir(folder).filePath(QStringLiteral("Dorvane.sqlite.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Written in the layout QLockFile uses: process number, program name and host name, one to a
    // line. The host must be this machine, because a process number can be checked only where it
    // was given out.
    lock.write(QByteArray::number(pid) + "\ndorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // Without write permission on the folder the child cannot delete the old lock file or make a
    // new one.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DORVANE_TEST_STALE_LOCK"), folder);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StoreChild.staleLock")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Both folders get their write permission back, or the temporary folder could not be cleared
    // away at the end.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("in use by another process"))) << output.toStdString();
    // The error has to name the process from the lock file and say that it has ended. This also
    // proves that the child ran its test and did not skip it.
    EXPECT_TRUE(output.contains(QStringLiteral("%1, which has ended").arg(pid))) << output.toStdString();
}
