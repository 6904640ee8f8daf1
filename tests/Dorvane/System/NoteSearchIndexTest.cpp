#include "NotesHarness.h"
#include "PrivateSessionBus.h"
#include "TestApp.h"

#include "Identifier.h"
#include "Model/AppModel.h"
#include "Store/Note.h"
#include "System/NoteSearchIndex.h"
#include "System/SearchProviders.h"

#include <QDBusMessage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const bool searchTestApp = TestApp::require(false);

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

BlockData searchParagraph(const QString& text) { return BlockData{newIdentifier(), BlockKind::paragraph, text}; }

class NoteSearchIndexTest : public ::testing::Test {
protected:
    Note* addNote(const QString& title, const QString& space, const QString& text)
    {
        Note* note = harness.model.context().insert(std::make_unique<Note>(title, space, QList<BlockData>{searchParagraph(text)}));
        harness.model.reload();
        return note;
    }
    QList<SearchItem> find(const QString& text)
    {
        QString error;
        const QList<SearchItem> found = NoteSearchIndex::search(path, NoteSearchIndex::words(text), 50, &error);
        EXPECT_TRUE(error.isEmpty()) << text.toStdString() << ": " << error.toStdString();
        return found;
    }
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
        EXPECT_EQ(AppModel::parseUUID(item.id), note->uuid());
    }
    // What is written reads back the same.
    rebuild();
    const QList<SearchItem> found = find(QStringLiteral("bags"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst(), NoteSearchIndex::item(*last));
}

TEST_F(NoteSearchIndexTest, archivedAndLockedNotesAreAbsent)
{
    Note* open = addNote(QStringLiteral("Open"), QStringLiteral("Inbox"), QStringLiteral("harbour"));
    addNote(QStringLiteral("Old"), QStringLiteral("Inbox"), QStringLiteral("harbour"))->setArchived(true);
    addNote(QStringLiteral("Secret"), QStringLiteral("Inbox"), QStringLiteral("harbour"))->setLocked(true);
    rebuild();
    const QList<SearchItem> found = find(QStringLiteral("harbour"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().title, QStringLiteral("Open"));
    EXPECT_TRUE(find(QStringLiteral("Secret")).isEmpty());

    // With nothing eligible a rebuild still clears what was there.
    open->setArchived(true);
    rebuild();
    EXPECT_TRUE(find(QStringLiteral("harbour")).isEmpty());
}

TEST_F(NoteSearchIndexTest, aBurstOfChangesGivesOneRebuildAfterTheLast)
{
    index.setDelay(200);
    index.setNotes([this] { return harness.model.notes(); });
    for (int i = 0; i < 10; ++i) {
        index.scheduleReindex();
        QTest::qWait(20);
    }
    EXPECT_EQ(index.rebuildsStarted(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !index.waiting(); }, 5000));
    EXPECT_EQ(index.rebuildsStarted(), 1);

    // A rebuild now drops the one waiting.
    index.scheduleReindex();
    index.reindexNow();
    EXPECT_FALSE(index.waiting());
    EXPECT_EQ(index.rebuildsStarted(), 2);
}

TEST_F(NoteSearchIndexTest, backToBackRebuildsEndWithTheSecondsItems)
{
    Note* note = addNote(QStringLiteral("First"), QStringLiteral("Inbox"), QStringLiteral("apple"));
    index.reindex(harness.model.notes());
    note->setTitle(QStringLiteral("Second"));
    index.reindex(harness.model.notes());
    index.waitForWrites();
    const QList<SearchItem> found = find(QStringLiteral("apple"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.constFirst().title, QStringLiteral("Second"));
}

TEST_F(NoteSearchIndexTest, queryWordsAreNeverReadAsQuerySyntax)
{
    addNote(QStringLiteral("Quote"), QStringLiteral("Inbox"), QStringLiteral("she said \"hi\" NEAR the x-ray (box"));
    rebuild();
    const QStringList hostile{QStringLiteral("\""),    QStringLiteral("*"),        QStringLiteral("NEAR"),
                              QStringLiteral("-"),     QStringLiteral("("),        QStringLiteral(")"),
                              QStringLiteral("a OR"),  QStringLiteral("NEAR(a b)"), QStringLiteral("x-ray"),
                              QStringLiteral("\"hi"),  QStringLiteral("title:x"),  QStringLiteral("^box"),
                              QStringLiteral("AND"),   QStringLiteral("NOT said"), QStringLiteral("(box")};
    for (const QString& query : hostile)
        find(query);
    // Words are found as words, whatever they look like to the engine.
    EXPECT_EQ(find(QStringLiteral("NEAR")).size(), 1);
    EXPECT_EQ(find(QStringLiteral("x-ray")).size(), 1);
    EXPECT_EQ(find(QStringLiteral("(box")).size(), 1);
    EXPECT_TRUE(find(QStringLiteral("NOT said")).isEmpty());
    EXPECT_TRUE(find(QString()).isEmpty());
}

class SearchProvidersTest : public NoteSearchIndexTest {
protected:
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
        return client.call(message, QDBus::BlockWithGui, PrivateSessionBus::bound);
    }

    QList<QUuid> opened;
    SearchReaders readers{path, [this](const QUuid& id) { opened << id; }};
    GnomeSearchProvider gnome{readers};
    KRunnerProvider krunner{readers};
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

    const QDBusMessage both = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("GetSubsearchResultSet"),
                                   {QStringList{idText(first->uuid())}, QStringList{QStringLiteral("basil")}});
    EXPECT_EQ(both.arguments().constFirst().toStringList().size(), 2);

    const QDBusMessage metas = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("GetResultMetas"),
                                    {QStringList{idText(first->uuid()), idText(QUuid::createUuid())}});
    ASSERT_EQ(metas.type(), QDBusMessage::ReplyMessage) << metas.errorMessage().toStdString();
    const auto list = qdbus_cast<QList<QVariantMap>>(metas.arguments().constFirst());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.constFirst().value(QStringLiteral("id")).toString(), idText(first->uuid()));
    EXPECT_EQ(list.constFirst().value(QStringLiteral("name")).toString(), QStringLiteral("Garden plan"));
    EXPECT_EQ(list.constFirst().value(QStringLiteral("description")).toString(), first->snippet());

    const QDBusMessage activated = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("ActivateResult"),
                                        {idText(first->uuid()), QStringList{QStringLiteral("tomatoes")}, 0u});
    EXPECT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    EXPECT_EQ(opened, QList<QUuid>{first->uuid()});
    const QDBusMessage malformed = call(GnomeSearchProvider::objectPath, gnomeInterface, QStringLiteral("ActivateResult"),
                                        {QStringLiteral("../x"), QStringList{}, 0u});
    EXPECT_EQ(malformed.errorName(), QDBusError::errorString(QDBusError::InvalidArgs));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(SearchProvidersTest, krunnerMatchesAndRunsNotes)
{
    const QString runnerInterface = QStringLiteral("org.kde.krunner1");
    const QDBusMessage reply =
        call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Match"), {QStringLiteral("garden tomatoes")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), QStringLiteral("a(sssida{sv})"));
    const auto matches = qdbus_cast<QList<RunnerMatch>>(reply.arguments().constFirst());
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.constFirst().id, idText(first->uuid()));
    EXPECT_EQ(matches.constFirst().text, QStringLiteral("Garden plan"));
    EXPECT_GT(matches.constFirst().relevance, 0.0);
    EXPECT_LE(matches.constFirst().relevance, 1.0);

    const QDBusMessage run = call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Run"),
                                  {idText(first->uuid()), QString()});
    EXPECT_EQ(run.type(), QDBusMessage::ReplyMessage) << run.errorMessage().toStdString();
    EXPECT_EQ(opened, QList<QUuid>{first->uuid()});
    const QDBusMessage actions = call(KRunnerProvider::objectPath, runnerInterface, QStringLiteral("Actions"), {});
    EXPECT_EQ(actions.signature(), QStringLiteral("a(sss)"));
}

TEST(SearchReadersTest, aResultOpensItsNoteInTheNotesWindow)
{
    QTemporaryDir folder;
    NotesHarness harness(folder.path());
    Note* note = harness.model.context().insert(
        std::make_unique<Note>(QStringLiteral("Garden"), QStringLiteral("Inbox"), QList<BlockData>{searchParagraph(QStringLiteral("x"))}));
    harness.model.reload();
    SearchReaders::throughLinks(harness.model)(note->uuid());
    EXPECT_EQ(harness.model.selectedNote(), note->uuid());
    EXPECT_EQ(harness.window.shows, 1);
}

} // namespace
