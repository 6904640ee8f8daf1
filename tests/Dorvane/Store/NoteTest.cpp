/*
 * Checks the stored models: notes, pads, versions, databases, desktop sets, today items and
 * archived items. The values are built in memory and read back through their typed getters and,
 * where there is one, the raw JSON column behind them. A fixed clock supplies the timestamps, so
 * they can be compared exactly and moved on between two steps. Much of it concerns what a getter
 * returns when its column is null, empty or malformed.
 */
#include "Store/Clock.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/ArchivedItem.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "Store/Pad.h"
#include "Store/TodayItem.h"

#include "Markdown.h"
#include "QtTestApp.h"
#include "StoreJson.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace {

// An instant in UTC, so the expected times do not depend on the machine's time zone.
const QDateTime made(QDate(2026, 3, 11), QTime(14, 0), QTimeZone::utc());

BlockData block(BlockKind kind, const QString& text, bool done = false, int indent = 0)
{
    return BlockData::make(kind, text, done, indent);
}

// Each call creates a new identifier, so two rows made with the same arguments are still
// different. Tests that need equal rows copy one.
DBRow row(const QString& name, std::optional<QDateTime> due = std::nullopt)
{
    return DBRow{QUuid::createUuid(), name, 1, QStringLiteral("ME"), due, 1, 3};
}

} // namespace

TEST(Note, constructionAndSearchText)
{
    // Has to exist before the note, whose three timestamps are taken from the clock during
    // construction.
    Clock::Fixed clock(made);
    const QList<BlockData> blocks{block(BlockKind::paragraph, QStringLiteral("A")), block(BlockKind::paragraph, QStringLiteral("B"))};
    const Note note(QStringLiteral("Plan"), QStringLiteral("Work"), blocks);
    EXPECT_EQ(note.space(), "Work");
    EXPECT_EQ(note.blocks(), blocks);
    // Title and block texts in lower case, joined by line breaks. A note without blocks still gets
    // the break after its title, as the "ünïcode" check below shows.
    EXPECT_EQ(note.searchText(), "plan\na\nb");
    EXPECT_EQ(note.resurfaceStep(), 0);
    EXPECT_EQ(note.resurfaceAt(), std::nullopt);
    EXPECT_EQ(note.canvasX(), std::nullopt);
    EXPECT_EQ(note.created(), made);
    EXPECT_EQ(note.updated(), made);
    EXPECT_EQ(note.opened(), made);
    EXPECT_EQ(Note(QStringLiteral("Ünïcode"), QStringLiteral("Inbox"), {}).searchText(), "ünïcode\n");
    EXPECT_EQ(Note().space(), "Inbox");

    const Pad pad(QStringLiteral("Desk"));
    EXPECT_EQ(pad.name(), "Desk");
    EXPECT_TRUE(pad.isFloat());
    EXPECT_FALSE(pad.collapsed() || pad.spread() || pad.hidden());
    EXPECT_EQ(pad.created(), made);
    EXPECT_EQ(Pad().name(), "Untitled pad");
}

TEST(Note, derivedValues)
{
    Note note;
    note.setBlocks({block(BlockKind::todo, QStringLiteral("done"), true), block(BlockKind::todo, QStringLiteral("open #work")),
        block(BlockKind::todo, QStringLiteral("nested"), false, 1), block(BlockKind::paragraph, QStringLiteral("see #home"))});
    EXPECT_EQ(note.openTodoCount(), 2);
    EXPECT_EQ(note.tags(), (QStringList{QStringLiteral("work"), QStringLiteral("home")}));
    EXPECT_TRUE(Note().tags().isEmpty());

    const BlockData paragraph = block(BlockKind::paragraph, QStringLiteral("**bold** and [[Other note]]"));
    // The divider and the empty paragraph add nothing to the snippet. It then holds three pieces,
    // the first with its markup removed, and the last block no longer appears.
    note.setBlocks({block(BlockKind::divider, {}), paragraph, block(BlockKind::paragraph, {}),
        block(BlockKind::todo, QStringLiteral("call")), block(BlockKind::quote, QStringLiteral("quoted")),
        block(BlockKind::heading, QStringLiteral("fourth"))});
    EXPECT_EQ(note.snippet(), Markdown::plain(paragraph.text) + QStringLiteral(" · call · quoted"));
    EXPECT_EQ(Note().snippet(), "");
}

TEST(Note, drawingsColumn)
{
    Clock::Fixed clock(made);
    Note note;
    EXPECT_TRUE(note.drawings().isEmpty());
    // Raw bytes are accepted as they are and judged only on reading. A key that is no UUID, or an
    // array in place of the object, reads as no drawings.
    note.setDrawingsData(QByteArray(R"({"not-a-uuid":[]})"));
    EXPECT_TRUE(note.drawings().isEmpty());
    note.setDrawingsData(QByteArray("[1,2]"));
    EXPECT_TRUE(note.drawings().isEmpty());

    clock.set(made.addSecs(5));
    // An empty set of drawings is stored as an empty object, not as null, and setting it moves the
    // updated time.
    note.setDrawings({});
    EXPECT_EQ(note.drawingsData(), QByteArray("{}"));
    EXPECT_EQ(note.updated(), made.addSecs(5));

    // One entry has a stroke with all its fields given, the other an empty list. Both must return,
    // so an entry without strokes is not dropped.
    const UuidHash<QList<Stroke>> drawings{{QUuid::createUuid(), {Stroke{0xFF0000, {QPointF(0, 0), QPointF(3, 4)}, 2.4, true}}},
        {QUuid::createUuid(), {}}};
    note.setDrawings(drawings);
    EXPECT_EQ(note.drawings(), drawings);

    clock.set(made.addSecs(6));
    // JSON cannot express infinity, so the column becomes null, and the drawings set before are no
    // longer in it. The updated time moves all the same.
    note.setDrawings({{QUuid::createUuid(), {Stroke{0, {QPointF(qInf(), 0)}, {}, {}}}}});
    EXPECT_EQ(note.drawingsData(), std::nullopt);
    EXPECT_EQ(note.updated(), made.addSecs(6));
}

TEST(Note, versionCopiesTheStoredBytes)
{
    Clock::Fixed clock(made);
    Note note(QStringLiteral("Plan"), QStringLiteral("Inbox"), {});
    // These bytes are cut off and cannot be decoded. A version that decoded and encoded the blocks
    // again would lose them, so equality shows a plain copy.
    note.setBlocksData(QByteArray("[{\"broken\""));
    // Moves the clock so that the version's own creation time can be told from the note's.
    clock.set(made.addDays(30));
    const NoteVersion version(note);
    EXPECT_EQ(version.noteUUID(), note.uuid());
    EXPECT_EQ(version.title(), "Plan");
    EXPECT_EQ(version.blocksData(), note.blocksData());
    EXPECT_EQ(version.created(), made.addDays(30));
    // A null column stays null in the version instead of turning into an empty list.
    note.setBlocksData(std::nullopt);
    EXPECT_EQ(NoteVersion(note).blocksData(), std::nullopt);

    const NoteVersion blank;
    // A version made without a note still has a non-null note identifier, separate from its own.
    EXPECT_FALSE(blank.noteUUID().isNull());
    EXPECT_NE(blank.noteUUID(), blank.uuid());
}

TEST(Database, rowsColumn)
{
    const auto decode = [](const char* json) {
        return DBRow::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    // Has an unknown key and no due date. The first must be ignored and the second allowed, so
    // this still decodes.
    const char* base = R"({"id":"0F7E4C1A-2B3C-4D5E-8F90-A1B2C3D4E5F6","name":"Ship","status":2,"owner":"ME","subDone":0,"subTotal":4,"extra":true})";
    const auto noDue = decode(base);
    ASSERT_TRUE(noDue);
    EXPECT_EQ(noDue->due, std::nullopt);
    // A due date of null is the same as none at all.
    EXPECT_EQ(decode(R"({"id":"0F7E4C1A-2B3C-4D5E-8F90-A1B2C3D4E5F6","name":"Ship","status":2,"owner":"ME","subDone":0,"subTotal":4,"due":null})"), noDue);
    // A fractional status is refused, not rounded, and the row does not decode.
    EXPECT_FALSE(decode(R"({"id":"0F7E4C1A-2B3C-4D5E-8F90-A1B2C3D4E5F6","name":"Ship","status":2.5,"owner":"ME","subDone":0,"subTotal":4})"));

    EXPECT_FALSE(row(QStringLiteral("x")).toJson().contains(QStringLiteral("due")));
    const DBRow dated = row(QStringLiteral("y"), made);
    // The date is stored as a number of seconds counted from StoreJson's reference moment.
    EXPECT_EQ(dated.toJson().value(QStringLiteral("due")).toDouble(), StoreJson::secondsSinceReference(made));

    DBRow other = dated;
    // A change in one field is enough to make rows unequal, while an untouched copy must match in
    // both equality and hash.
    other.subDone = 2;
    EXPECT_NE(other, dated);
    const DBRow copy = dated;
    EXPECT_EQ(copy, dated);
    EXPECT_EQ(qHash(copy), qHash(dated));

    const QList<DBRow> rows{row(QStringLiteral("a")), dated};
    Database database(QStringLiteral("Projects"), rows);
    EXPECT_EQ(database.rows(), rows);
    // The owner is missing, so this row cannot be decoded and the list reads as empty.
    database.setRowsData(QByteArray(R"([{"id":"0F7E4C1A-2B3C-4D5E-8F90-A1B2C3D4E5F6","name":"x","status":0,"subDone":0,"subTotal":0}])"));
    EXPECT_TRUE(database.rows().isEmpty());
    EXPECT_EQ(Database().name(), "Database");
}

TEST(DesktopSet, membersTodayItemsAndArchivedItems)
{
    Clock::Fixed clock(made);
    const DesktopSet blank;
    EXPECT_EQ(blank.name(), "Set");
    EXPECT_EQ(blank.order(), 0);
    // No member list and an empty member list are different things. The first is a null column and
    // reads as nullopt, the second is stored as [] and reads as an empty list.
    EXPECT_EQ(blank.members(), std::nullopt);
    EXPECT_EQ(blank.focusName(), std::nullopt);

    const DesktopSet everything(QStringLiteral("All"), std::nullopt, 2, QStringLiteral("Work"));
    EXPECT_EQ(everything.membersData(), std::nullopt);
    EXPECT_EQ(everything.focusName(), "Work");
    const DesktopSet none(QStringLiteral("None"), QList<QUuid>{}, 0, std::nullopt);
    EXPECT_EQ(none.membersData(), QByteArray("[]"));
    EXPECT_EQ(none.members(), QList<QUuid>{});

    const QList<QUuid> members{QUuid::createUuid(), QUuid::createUuid()};
    DesktopSet some(QStringLiteral("Some"), members, 1, std::nullopt);
    EXPECT_EQ(some.members(), members);
    // Members are stored in the text form that StoreJson gives identifiers, so other readers of
    // the column can search for it.
    EXPECT_TRUE(some.membersData()->contains(StoreJson::uuidText(members[0]).toLatin1()));
    // A member that is no identifier makes the whole list read as nullopt, not as an empty list.
    some.setMembersData(QByteArray(R"(["nope"])"));
    EXPECT_EQ(some.members(), std::nullopt);

    const TodayItem item(QStringLiteral("Water plants"), true, 5);
    EXPECT_EQ(item.text(), "Water plants");
    EXPECT_TRUE(item.done());
    EXPECT_EQ(item.order(), 5);

    const ArchivedItem archived(QStringLiteral("Groceries"), QStringLiteral("- [x] milk"));
    // The archive time comes from the clock, not from an argument.
    EXPECT_EQ(archived.archivedAt(), made);
    EXPECT_EQ(archived.body(), "- [x] milk");
}
