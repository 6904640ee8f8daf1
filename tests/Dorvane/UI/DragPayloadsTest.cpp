/*
 * Checks the format in which a dragged reference travels: a small JSON object with a UUID under
 * "id", stored in mime data under a type of its own for each kind. A round trip fixes what encode
 * writes, a table of inputs fixes what decode takes or refuses, and the last test shows that
 * reading depends on the mime type as well as on the bytes.
 */
#include "UI/DragPayloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));

TEST(DragPayloads, encodeWritesOneUpperCaseIdAndDecodesBack)
{
    const QByteArray data = DragPayloads::encode(id);
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    EXPECT_EQ(object.keys(), QStringList{"id"});
    // Compared as text, since a QUuid comparison ignores case and QUuid::toString writes lower
    // case.
    EXPECT_EQ(object.value("id").toString(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(DragPayloads::decode(data), id);
}

// One row of the table; the name serves both failure messages and the test's own name.
struct DecodeCase {
    const char* name;
    QByteArray data;
    bool decodes;
};

class DecodePayload : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePayload, acceptsOnlyOneUuidInItsPlainForm)
{
    const DecodeCase& c = GetParam();
    const std::optional<QUuid> decoded = DragPayloads::decode(c.data);
    EXPECT_EQ(decoded.has_value(), c.decodes) << c.name;
    // A refused input has no value to compare, so the identifier is checked just for the accepted
    // ones.
    if (c.decodes) {
        EXPECT_EQ(*decoded, id) << c.name;
    }
}

// Extra members and lower case are tolerated, but the id must be one bare UUID string inside an
// object. The "trailing line" row holds a JSON escape that becomes a newline after the UUID. The
// "huge" row has the shape of the accepted "extra member" row with 1,048,576 bytes of padding, so
// its size is what gets it refused.
INSTANTIATE_TEST_SUITE_P(Table, DecodePayload,
    ::testing::Values(
        DecodeCase{"extra member", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","from":"x"})", true},
        DecodeCase{"lower case", R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})", true},
        DecodeCase{"no id", R"({"uuid":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})", false},
        DecodeCase{"not a uuid", R"({"id":"pay rent"})", false},
        DecodeCase{"braces", R"({"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})", false},
        DecodeCase{"two uuids", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF 6F9619FF-8B86-D011-B42D-00C04FC964FF"})", false},
        DecodeCase{"trailing line", "{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\\n\"}", false},
        DecodeCase{"number", R"({"id":42})", false},
        DecodeCase{"array", R"(["6F9619FF-8B86-D011-B42D-00C04FC964FF"])", false},
        DecodeCase{"bare string", R"("6F9619FF-8B86-D011-B42D-00C04FC964FF")", false},
        DecodeCase{"not json", "6F9619FF-8B86-D011-B42D-00C04FC964FF", false},
        DecodeCase{"empty", "", false},
        DecodeCase{"huge", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","pad":")" + QByteArray(1 << 20, 'x') + R"("})", false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        // Parameter names in googletest may hold only letters, digits and underscores, so "extra
        // member" becomes "extra_member".
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(DragPayloads, eachKindIsReadOnlyUnderItsOwnType)
{
    // The unique_ptr takes over the mime data, which mimeData returns as a plain pointer.
    const std::unique_ptr<QMimeData> block(DragPayloads::mimeData(DragPayloadKind::blockRef, id));
    EXPECT_EQ(block->formats(), QStringList{"com.brenvik.dorvane.block-ref"});
    EXPECT_EQ(DragPayloads::read(block.get(), DragPayloadKind::blockRef), id);
    EXPECT_FALSE(DragPayloads::read(block.get(), DragPayloadKind::noteRef)) << "same shape, other type";
    EXPECT_FALSE(DragPayloads::read(block.get(), DragPayloadKind::cardRef));
    EXPECT_EQ(DragPayloads::mimeType(NoteRef::kind), "com.brenvik.dorvane.note-ref");
    EXPECT_EQ(DragPayloads::mimeType(CardRef::kind), "com.brenvik.dorvane.card-ref");

    // Plain text of a UUID from another program is not a reference.
    QMimeData text;
    text.setText(id.toString(QUuid::WithoutBraces));
    // The text holds a well-formed UUID, so the missing type alone must make the read come back
    // empty. Null mime data is likewise answered with no value.
    EXPECT_FALSE(DragPayloads::read(&text, DragPayloadKind::noteRef));
    EXPECT_FALSE(DragPayloads::read(nullptr, DragPayloadKind::noteRef));
}

} // namespace
