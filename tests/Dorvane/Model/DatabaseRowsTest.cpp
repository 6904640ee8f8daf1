/*
 * Checks the editing commands for a database's rows and name: how they normalise input, when they
 * record an undo step and which toasts they show. A database called "Table" is made with the
 * fixture, rows are seeded past the commands, and a command then edits them by row id. Results are
 * read back from the stored rows. The undo serial and the pending-save flag reveal whether an edit
 * counted as a change, so seeding has to come before they are sampled.
 */
#include "FakeIndexServices.h"
#include "Model/DatabaseOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DatabaseRowsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // A zone away from UTC, so that the start of a day differs between the two and a due day cut
    // in UTC would show.
    Calendar calendar = TestTime::calendar("America/New_York");
    Clock::Fixed clock{TestTime::worked(calendar)};
    IndexHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    // Initialised after the model it is created through, so this member has to stay below it.
    Database* database = model.databaseOps().createDatabase(QStringLiteral("Table"));

    // Status and due date are left at their defaults, which the no-change test relies on when it
    // sets status 0 and no due date.
    DBRow row(const QString& name, const QString& owner = QStringLiteral("ME"))
    {
        DBRow r;
        r.id = QUuid::createUuid();
        r.name = name;
        r.owner = owner;
        return r;
    }
    // Rows written directly, then a clean undo history and no save pending.
    void seed(const QList<DBRow>& rows)
    {
        database->setRows(rows);
        harness.settle();
        model.saveNow();
    }
    // Compared before and after a command to prove that no step was recorded. The action name
    // wouldn't do, since two steps can share one.
    quint64 serial() const { return model.undoManager()->undoSerial(); }
};

TEST_F(DatabaseRowsTest, createsADatabaseWithoutAnUndoStep)
{
    EXPECT_EQ(model.databases(), QList<Database*>{database});
    EXPECT_EQ(database->name(), "Table");
    EXPECT_TRUE(database->rows().isEmpty());
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(DatabaseRowsTest, newRowsClampTheirStatusAndBelongToMe)
{
    harness.settle();
    // Status is held to 0 through 2: 7 becomes 2, and -3 below becomes 0. The returned id is how a
    // caller finds the new row.
    const QUuid done = model.databaseOps().addRow(*database, 7);
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Row");
    const QUuid open = model.databaseOps().addRow(*database, -3);
    const QList<DBRow> rows = database->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, done);
    EXPECT_EQ(rows[0].status, 2);
    EXPECT_EQ(rows[1].id, open);
    EXPECT_EQ(rows[1].status, 0);
    EXPECT_EQ(rows[1].owner, "ME");
    EXPECT_EQ(rows[1].name, "");
    EXPECT_TRUE(model.savePending());

    // Changing an existing row clamps in the same way, so 9 ends as 2.
    model.databaseOps().setRowStatus(*database, open, QStringLiteral("Change Status"), 9);
    EXPECT_EQ(database->rows()[1].status, 2);
}

TEST_F(DatabaseRowsTest, editsThatChangeNothingLeaveNoUndoStepAndNoSave)
{
    const DBRow first = row(QStringLiteral("Plan"));
    seed({first});
    // Sampled once for all the calls below. Each one either names an unknown row or comes down to
    // the value already stored, so the serial must not move.
    const quint64 before = serial();

    model.databaseOps().setRowStatus(*database, first.id, QStringLiteral("Change Status"), 0);
    model.databaseOps().setRowStatus(*database, first.id, QStringLiteral("Change Status"), -1); // clamps to the same 0
    model.databaseOps().setRowName(*database, first.id, QStringLiteral("Rename Row"), QStringLiteral("Plan"));
    // White space is dropped and the rest put in upper case before comparing, so this is the
    // stored "ME" again.
    model.databaseOps().setRowOwner(*database, first.id, QStringLiteral(" m e "));
    model.databaseOps().setRowDue(*database, first.id, std::nullopt);
    model.databaseOps().setRowName(*database, QUuid::createUuid(), QStringLiteral("Rename Row"), QStringLiteral("Other"));
    model.databaseOps().renameDatabase(*database, QStringLiteral("  Table "));
    // A name that is empty after trimming is refused, so the old one stays.
    model.databaseOps().renameDatabase(*database, QStringLiteral(" \n "));
    model.databaseOps().deleteRow(*database, QUuid::createUuid());

    EXPECT_EQ(serial(), before);
    EXPECT_FALSE(model.savePending());
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    EXPECT_EQ(database->rows(), QList<DBRow>{first});
}

TEST_F(DatabaseRowsTest, typedInitialsKeepTwoCharactersWithoutWhiteSpaceThenUpperCase)
{
    // The cut to two characters comes before upper-casing, so "ßx" keeps both and grows to "SSX".
    // A character here is what a reader sees as one: "e" with its combining accent counts once,
    // and so does the thumb with its skin tone. Input of nothing but white space clears the owner.
    const struct {
        QString typed;
        QString owner;
    } cases[] = {
        {QStringLiteral(" a b c"), QStringLiteral("AB")},
        {QStringLiteral("\n\ta\u2003b\u00A0"), QStringLiteral("AB")},
        {QStringLiteral("ßx"), QStringLiteral("SSX")},
        {QStringLiteral("e\u0301va"), QStringLiteral("E\u0301V")},
        {QStringLiteral("\U0001F44D\U0001F3FDok"), QStringLiteral("\U0001F44D\U0001F3FDO")},
        {QStringLiteral("q"), QStringLiteral("Q")},
        {QStringLiteral(""), QString()},
        {QStringLiteral(" \t"), QString()},
    };
    const DBRow first = row(QStringLiteral("Plan"), QStringLiteral("ZZ"));
    seed({first});
    for (const auto& c : cases) {
        // Puts a known owner back before each case, so that an empty or short result comes from
        // this case's input and not from the previous one.
        model.databaseOps().setRowOwnerText(*database, first.id, QStringLiteral("Reset"), QStringLiteral("ZZ"));
        model.databaseOps().setRowOwner(*database, first.id, c.typed);
        EXPECT_EQ(database->rows()[0].owner, c.owner) << qPrintable(c.typed);
        if (c.owner != "ZZ") {
            EXPECT_EQ(model.undoManager()->undoActionName(), "Set Owner");
        }
    }
}

TEST_F(DatabaseRowsTest, aDueDayIsTheStartOfTheDayInTheCalendar)
{
    const DBRow first = row(QStringLiteral("Plan"));
    seed({first});
    // 15:45 is cut back to midnight in New York, which on that day is 04:00 UTC.
    model.databaseOps().setRowDue(*database, first.id, TestTime::at(calendar, 2026, 3, 20, 15, 45));
    EXPECT_EQ(database->rows()[0].due, TestTime::at(calendar, 2026, 3, 20));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Set Due");
    model.databaseOps().setRowDue(*database, first.id, std::nullopt);
    EXPECT_EQ(database->rows()[0].due, std::nullopt);
}

TEST_F(DatabaseRowsTest, undoingADeleteRestoresTheRowAtItsPlace)
{
    // The middle row is the one deleted first, so putting it back at either end would be noticed.
    const QList<DBRow> rows{row(QStringLiteral("One")), row(QStringLiteral("Plan")), row(QString())};
    seed(rows);

    model.databaseOps().deleteRow(*database, rows[1].id);
    EXPECT_EQ(database->rows(), (QList<DBRow>{rows[0], rows[2]}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Row");
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    // A copy, because the next deletion shows a newer toast and this one's action is needed later.
    const ToastMessage named = harness.toasts.shown.last();
    EXPECT_EQ(named.text, "“Plan” deleted");
    EXPECT_EQ(named.actionTitle, "Undo");

    model.databaseOps().deleteRow(*database, rows[2].id);
    EXPECT_EQ(harness.toasts.shown.last().text, "Row deleted");
    // This deletion is still the newest step, so its Undo works and the unnamed row returns;
    // "Plan" stays deleted.
    harness.toasts.shown.last().action();
    EXPECT_EQ(database->rows(), (QList<DBRow>{rows[0], rows[2]}));

    // Once another step is newer, the first toast's Undo does nothing; the model's undo still works.
    model.databaseOps().renameDatabase(*database, QStringLiteral("Sprint"));
    named.action();
    EXPECT_EQ(database->rows(), (QList<DBRow>{rows[0], rows[2]}));
    // The first undo takes back the rename and the second the deletion of "Plan".
    model.undo();
    model.undo();
    EXPECT_EQ(database->rows(), rows);
}

TEST_F(DatabaseRowsTest, onlyARowWithAnEmptyStoredNameIsDroppedWhenEditingEnds)
{
    // A single space is not an empty name. The check doesn't trim, so only the second row is
    // dropped.
    const QList<DBRow> rows{row(QStringLiteral(" ")), row(QString())};
    seed(rows);
    model.databaseOps().deleteRowIfUnnamed(*database, rows[0].id);
    EXPECT_EQ(database->rows(), rows);
    model.databaseOps().deleteRowIfUnnamed(*database, rows[1].id);
    EXPECT_EQ(database->rows(), QList<DBRow>{rows[0]});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Row");
    // The removal can be undone but is not announced, unlike a deletion the user asks for.
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(DatabaseRowsTest, renamingTrimsAndIsOneStep)
{
    harness.settle();
    // Spaces and the line break are trimmed from the ends, and one undo is enough to return to
    // "Table".
    model.databaseOps().renameDatabase(*database, QStringLiteral("  Sprint\n"));
    EXPECT_EQ(database->name(), "Sprint");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Rename Database");
    model.undo();
    EXPECT_EQ(database->name(), "Table");
}

TEST_F(DatabaseRowsTest, ownerSuggestionsAreMostUsedFirstThenInStringOrder)
{
    // ME occurs three times, AB twice and CD once, which gives the order; the empty owner is not
    // suggested.
    QList<DBRow> rows;
    for (const char* owner : {"ME", "AB", "ME", "", "CD", "AB", "ME"})
        rows << row(QStringLiteral("r"), QString::fromUtf8(owner));
    seed(rows);
    EXPECT_EQ(model.databaseOps().ownerSuggestions(*database), (QStringList{"ME", "AB", "CD"}));

    // Replaces the earlier rows. Both owners now occur once, so string order decides and AA comes
    // before ZZ, although ZZ is stored first.
    seed({row(QStringLiteral("a"), QStringLiteral("ZZ")), row(QStringLiteral("b"), QStringLiteral("AA"))});
    EXPECT_EQ(model.databaseOps().ownerSuggestions(*database), (QStringList{"AA", "ZZ"}));
}

} // namespace
