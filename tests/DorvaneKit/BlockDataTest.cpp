/*
 * Pins down the stored JSON form of blocks, going from BlockData to JSON and back, and from lists
 * of blocks to text. Reading is strict: a value of the wrong type or shape makes the block fail,
 * and one failed block makes its whole list fail. The last test holds the direct text writer to
 * the output of the general JSON writer, so the two have to change together.
 */
#include "BlockData.h"
#include "StoreJson.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QUuid blockID = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
const QUuid databaseID = QUuid::fromString(QStringLiteral("6a2f41a3-c54c-4e0a-8b9d-6f3e1c2b7d10"));

TEST(BlockKind, rawValues)
{
    const QStringList raws{"p", "h2", "h3", "todo", "callout", "quote", "hr", "db", "draw"};
    // The loop indexes BlockKinds::all by the length of raws, so a mismatch has to stop the test
    // here. Entries are paired by position, which makes the order of the kinds part of the check.
    ASSERT_EQ(BlockKinds::all.size(), std::size_t(raws.size()));
    for (int i = 0; i < raws.size(); ++i) {
        EXPECT_EQ(BlockKinds::raw(BlockKinds::all[i]), raws[i]);
        EXPECT_EQ(BlockKinds::fromRaw(raws[i]), BlockKinds::all[i]);
    }
    // Matching is exact: a longer name, another letter case, an empty string and a trailing space
    // are all refused.
    for (const char* other : {"paragraph", "H2", "", "todo "})
        EXPECT_FALSE(BlockKinds::fromRaw(other)) << other;
}

TEST(BlockData, jsonForm)
{
    const BlockData todo{blockID, BlockKind::todo, "Pack", true, 2, true};
    EXPECT_TRUE(todo.isTask());
    // The id was given in lower case and is written in upper case. Keys come out sorted, and the
    // two database keys are left out when they are not set.
    EXPECT_EQ(*StoreJson::encode(todo.toJson()),
              R"({"done":true,"folded":true,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","indent":2,"kind":"todo","text":"Pack"})");
    EXPECT_EQ(BlockData::fromJson(todo.toJson()), todo);

    BlockData board{blockID, BlockKind::database};
    EXPECT_FALSE(board.isTask());
    board.databaseID = databaseID;
    board.databaseView = QStringLiteral("board");
    const QJsonObject json = board.toJson();
    EXPECT_EQ(json.value("databaseID"), "6A2F41A3-C54C-4E0A-8B9D-6F3E1C2B7D10");
    EXPECT_EQ(json.value("databaseView"), "board");
    EXPECT_EQ(BlockData::fromJson(json), board);

    // An explicit null reads the same as a missing key, so the result equals a block that never
    // had a database.
    QJsonObject nulls = todo.toJson();
    nulls.insert("databaseID", QJsonValue::Null);
    nulls.insert("databaseView", QJsonValue::Null);
    EXPECT_EQ(BlockData::fromJson(nulls), todo);

    // The nil UUID is a valid identifier (Markdown reads one from a database comment).
    BlockData nil{QUuid(), BlockKind::database};
    // A set optional holding the nil UUID differs from an unset one, so a reader must not use
    // isNull() to decide whether an identifier is there.
    nil.databaseID = QUuid();
    EXPECT_EQ(BlockData::fromJson(nil.toJson()), nil);
}

TEST(BlockData, readsIdentifiersOnlyInTheirCanonicalForm)
{
    const BlockData block{blockID, BlockKind::paragraph, "a"};
    // QUuid::fromString accepts braces and answers a bad string with the nil UUID, so its result
    // alone cannot tell these rows apart. Either letter case is fine, but braces, missing dashes,
    // a short last group and a non-hex letter are not.
    const struct {
        const char* id;
        bool read;
    } cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", false},
        {"{00000000-0000-0000-0000-000000000000}", false},
        {"0F8FAD5BD9CB469FA16570867728950E", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950G", false},
    };
    for (const auto& c : cases) {
        QJsonObject json = block.toJson();
        json.insert("id", c.id);
        EXPECT_EQ(BlockData::fromJson(json).has_value(), c.read) << c.id;
        json = block.toJson();
        json.insert("databaseID", c.id);
        const std::optional<BlockData> read = BlockData::fromJson(json);
        // The check on read comes first because a refused block has no value to look into.
        EXPECT_EQ(read && read->databaseID == blockID, c.read) << "databaseID " << c.id;
    }
}

TEST(BlockData, oneBadBlockFailsTheList)
{
    const QJsonObject good = BlockData{blockID, BlockKind::paragraph, "a"}.toJson();
    EXPECT_EQ(blocksFromJson(QJsonArray{good, good})->size(), 2);
    // An empty array is a valid list of no blocks; a single object that is not in an array is a
    // failure.
    EXPECT_EQ(blocksFromJson(QJsonArray{})->size(), 0);
    EXPECT_FALSE(blocksFromJson(good));

    // This helper and the next work on a copy of good, so each bad block differs from it in one
    // key only.
    const auto without = [&](const char* key) {
        QJsonObject block = good;
        block.remove(QString::fromLatin1(key));
        return block;
    };
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject block = good;
        block.insert(QString::fromLatin1(key), value);
        return block;
    };
    // The six basic keys are required. The database keys may be absent but must have the right
    // type when present, and an indent of 0.5 is refused, not rounded.
    for (const QJsonObject& bad :
         {without("id"), without("kind"), without("text"), without("done"), without("indent"), without("folded"),
          with("kind", "paragraph"), with("kind", 0), with("indent", "1"), with("indent", 0.5),
          with("folded", "no"), with("databaseID", "nope"), with("databaseView", 1)}) {
        EXPECT_FALSE(BlockData::fromJson(bad)) << QJsonDocument(bad).toJson().toStdString();
        EXPECT_FALSE(blocksFromJson(QJsonArray{good, bad}));
    }
}

} // namespace

namespace {

// The direct writer gives the very bytes of the JSON document writer, for every kind of text.
TEST(BlockDataJsonText, matchesTheDocumentWriterByteForByte)
{
    // Covers escapes, control characters and text beyond ASCII. The unpaired surrogates have no
    // valid UTF-8 form, so both writers must also agree on what they emit for them.
    const QString texts[] = {
        QString(), QStringLiteral("plain"), QStringLiteral("quote \" back \\ slash /"),
        QStringLiteral("\b\f\n\r\t and \x01\x1f\x7f"), QStringLiteral("é ß ü € 中文 ‍"),
        QStringLiteral("emoji 😀 and 👩‍👩‍👧"), QString(QChar(0xd83d)) + u"lone high", u"lone low" + QString(QChar(0xde00)),
        QString(QChar(0xde00)) + QString(QChar(0xd83d)), QStringLiteral("\u2028\u2029\ufeff\uffff"),
    };
    QList<BlockData> blocks;
    int n = 0;
    for (const QString& text : texts) {
        // Ten texts run through all nine kinds and back to the first, with requested indents from
        // -3 to 6. The id is set for n = 1, 5, 9 and the view for n = 1, 4, 7, so blocks with
        // both, either and neither occur.
        BlockData block = BlockData::make(BlockKinds::all[n % 9], text, n % 2 == 0, n - 3, n % 3 == 0);
        if (n % 4 == 1)
            block.databaseID = QUuid::createUuid();
        if (n % 3 == 1)
            block.databaseView = text;
        blocks << block;
        ++n;
    }
    EXPECT_EQ(blocksToJsonText(blocks), *StoreJson::encode(blocksToJson(blocks)));
    EXPECT_EQ(blocksToJsonText({}), "[]");
    // Repeats the comparison one block at a time, so that a failure names the text that caused it.
    for (const BlockData& one : blocks)
        EXPECT_EQ(blocksToJsonText({one}), *StoreJson::encode(blocksToJson({one}))) << one.text.toStdString();
}

} // namespace
