#include "Store/DeviceState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

void PrintTo(const DeviceState& state, std::ostream* os)
{
    *os << state.encode().value_or("<not encodable>").toStdString();
}

namespace {

const QUuid sticky(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid pad(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const QUuid set(QStringLiteral("E4A1C3B2-0D9F-4E8A-9B7C-5A6D3F2E1C0B"));

DeviceState sample()
{
    DeviceState state;
    state.frames.insert(sticky, StoredFrame{120.5, 640, 260, 220, QStringLiteral("0C1D2E3F-4A5B-5C6D-8E7F-8091A2B3C4D5")});
    state.frames.insert(pad, StoredFrame{-300, -20.25, 280, 290, std::nullopt});
    state.z.insert(sticky, 14);
    state.z.insert(pad, (qint64(1) << 53) + 1); // beyond what a double holds exactly
    state.zCounter = (qint64(1) << 53) + 1;
    state.activeSet = set;
    state.hidden = true;
    state.presentation = true;
    state.widgets.insert(QStringLiteral("widget.today"), StoredFrame{20, 600, 300, 240, std::nullopt});
    state.widgets.insert(QStringLiteral("widget.resurface"), StoredFrame{20, 300, 300, 160, QStringLiteral("X")});
    state.seeded = true;
    state.hintsDismissed = true;
    state.newCount = 7;
    return state;
}

QJsonObject readObject(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Collects what the code logs while it lives.
class LogCapture {
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static inline QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        lines.append(QStringLiteral("%1 %2 %3").arg(type).arg(QLatin1String(context.category), message));
    }
    QtMessageHandler previous = nullptr;
};

class DeviceStateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        LogCapture::lines.clear();
    }
    QTemporaryDir folder;
    LogCapture log;
};

} // namespace

TEST_F(DeviceStateFile, roundTripsAndEachSaveReplacesTheFile)
{
    const DeviceState first = sample();
    first.save(folder.path());
    EXPECT_EQ(DeviceState::load(folder.path()), first);

    const QJsonObject written = readObject(DeviceState::filePath(folder.path()));
    EXPECT_EQ(written.keys(), (QStringList{"activeSet", "frames", "hidden", "hintsDismissed", "newCount",
                                           "presentation", "seeded", "widgets", "z", "zCounter"}));
    EXPECT_EQ(written.value("activeSet").toString(), "E4A1C3B2-0D9F-4E8A-9B7C-5A6D3F2E1C0B");
    EXPECT_TRUE(written.value("frames").toObject().contains("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_FALSE(written.value("frames").toObject().value("1B4E28BA-2FA1-11D2-883F-0016D3CCA427").toObject().contains("display"));

    DeviceState second;
    second.zCounter = 11;
    second.z.insert(sticky, 11);
    second.save(folder.path());
    EXPECT_EQ(DeviceState::load(folder.path()), second);
    EXPECT_FALSE(readObject(DeviceState::filePath(folder.path())).contains("activeSet"));
    EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join('\n').toStdString();
}

struct DecodeCase {
    const char* name;
    std::function<void(QJsonObject&)> edit;     // applied to the sample's JSON
    std::function<void(DeviceState&)> expected; // applied to the sample
};

TEST(DeviceStateDecode, missingOrMistypedKeysReadAsTheirDefaultsAndTheRestIsKept)
{
    const QJsonObject full = QJsonDocument::fromJson(*sample().encode()).object();
    const QString stickyKey = sticky.toString(QUuid::WithoutBraces).toUpper();
    const QString padKey = pad.toString(QUuid::WithoutBraces).toUpper();
    auto setFrameMember = [&](QJsonObject& o, const QString& key, const char* member, const QJsonValue& value) {
        QJsonObject frames = o["frames"].toObject();
        QJsonObject frame = frames[key].toObject();
        frame[member] = value;
        frames[key] = frame;
        o["frames"] = frames;
    };

    const DecodeCase cases[] = {
        {"nothing changed", [](QJsonObject&) {}, [](DeviceState&) {}},
        {"written before hintsDismissed existed", [](QJsonObject& o) { o.remove("hintsDismissed"); },
         [](DeviceState& s) { s.hintsDismissed = false; }},
        {"activeSet missing", [](QJsonObject& o) { o.remove("activeSet"); },
         [](DeviceState& s) { s.activeSet.reset(); }},
        {"activeSet null", [](QJsonObject& o) { o["activeSet"] = QJsonValue::Null; },
         [](DeviceState& s) { s.activeSet.reset(); }},
        {"activeSet not a uuid", [](QJsonObject& o) { o["activeSet"] = "set"; },
         [](DeviceState& s) { s.activeSet.reset(); }},
        {"activeSet in braces", [](QJsonObject& o) { o["activeSet"] = "{E4A1C3B2-0D9F-4E8A-9B7C-5A6D3F2E1C0B}"; },
         [](DeviceState& s) { s.activeSet.reset(); }},
        {"activeSet in lower case", [](QJsonObject& o) { o["activeSet"] = "e4a1c3b2-0d9f-4e8a-9b7c-5a6d3f2e1c0b"; },
         [](DeviceState&) {}},
        {"hidden as a number", [](QJsonObject& o) { o["hidden"] = 1; }, [](DeviceState& s) { s.hidden = false; }},
        {"seeded as text", [](QJsonObject& o) { o["seeded"] = "true"; }, [](DeviceState& s) { s.seeded = false; }},
        {"newCount fractional", [](QJsonObject& o) { o["newCount"] = 2.5; }, [](DeviceState& s) { s.newCount = 0; }},
        {"newCount as text", [](QJsonObject& o) { o["newCount"] = "7"; }, [](DeviceState& s) { s.newCount = 0; }},
        {"newCount beyond 64 bits", [](QJsonObject& o) { o["newCount"] = 1e30; },
         [](DeviceState& s) { s.newCount = 0; }},
        {"frames not an object", [](QJsonObject& o) { o["frames"] = QJsonArray{1, 2}; },
         [](DeviceState& s) { s.frames.clear(); }},
        {"a frame without w costs only itself", [&](QJsonObject& o) {
             QJsonObject frames = o["frames"].toObject();
             QJsonObject frame = frames[padKey].toObject();
             frame.remove("w");
             frames[padKey] = frame;
             o["frames"] = frames;
         },
         [](DeviceState& s) { s.frames.remove(pad); }},
        {"a frame with x as text", [&](QJsonObject& o) { setFrameMember(o, stickyKey, "x", "120"); },
         [](DeviceState& s) { s.frames.remove(sticky); }},
        {"a frame keyed by something else than a uuid", [&](QJsonObject& o) {
             QJsonObject frames = o["frames"].toObject();
             frames["window-1"] = frames[padKey];
             o["frames"] = frames;
         },
         [](DeviceState&) {}},
        {"a frame's display null", [&](QJsonObject& o) { setFrameMember(o, stickyKey, "display", QJsonValue::Null); },
         [](DeviceState& s) { s.frames[sticky].display.reset(); }},
        {"a frame's display as a number", [&](QJsonObject& o) { setFrameMember(o, stickyKey, "display", 3); },
         [](DeviceState& s) { s.frames[sticky].display.reset(); }},
        {"a rank as text", [&](QJsonObject& o) {
             QJsonObject z = o["z"].toObject();
             z[stickyKey] = "14";
             o["z"] = z;
         },
         [](DeviceState& s) { s.z.remove(sticky); }},
        {"widgets missing", [](QJsonObject& o) { o.remove("widgets"); }, [](DeviceState& s) { s.widgets.clear(); }},
        {"zCounter missing: raised to the highest kept rank", [](QJsonObject& o) { o.remove("zCounter"); },
         [](DeviceState&) {}},
        {"zCounter below a rank: raised to it", [](QJsonObject& o) { o["zCounter"] = 12; }, [](DeviceState&) {}},
        {"zCounter as text with small ranks: its default", [](QJsonObject& o) {
             o["zCounter"] = "99";
             o["z"] = QJsonObject{{"6F9619FF-8B86-D011-B42D-00C04FC964FF", 3}};
         },
         [](DeviceState& s) {
             s.zCounter = 10;
             s.z = {{sticky, 3}};
         }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = full;
        c.edit(json);
        DeviceState expected = sample();
        c.expected(expected);
        EXPECT_EQ(DeviceState::decode(QJsonDocument(json).toJson()), expected);
    }
}

TEST(DeviceStateDecode, textThatIsNoJsonObjectReadsAsTheDefaultState)
{
    for (const char* text : {"", "not json", "{\"frames\":", "[1,2]", "\"text\"", "null", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DeviceState::decode(text), DeviceState());
    }
    EXPECT_EQ(DeviceState::decode("{}"), DeviceState());
    EXPECT_EQ(DeviceState().zCounter, 10);
}

TEST_F(DeviceStateFile, onlyFailedReadsAndWritesAreLogged)
{
    // Missing and garbage files read as the default state without a word.
    EXPECT_EQ(DeviceState::load(folder.filePath("absent")), DeviceState());
    writeFile(DeviceState::filePath(folder.path()), "garbage");
    EXPECT_EQ(DeviceState::load(folder.path()), DeviceState());
    EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join('\n').toStdString();

    // A folder where the file should be cannot be read.
    const QString blocked = folder.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(DeviceState::filePath(blocked)));
    EXPECT_EQ(DeviceState::load(blocked), DeviceState());
    ASSERT_EQ(LogCapture::lines.size(), 1);
    EXPECT_TRUE(LogCapture::lines.last().startsWith(QStringLiteral("%1 com.brenvik.dorvane.app device.json: ").arg(QtWarningMsg)))
        << LogCapture::lines.last().toStdString();

    // A data folder beneath a plain file cannot be created or written.
    writeFile(folder.filePath("plain"), "x");
    sample().save(folder.filePath("plain/Dorvane"));
    ASSERT_EQ(LogCapture::lines.size(), 2);
    EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("com.brenvik.dorvane.app device.json: ")));
}

TEST_F(DeviceStateFile, aStateThatCannotBeEncodedLeavesTheFileAlone)
{
    sample().save(folder.path());
    DeviceState broken = sample();
    broken.frames[sticky].w = std::numeric_limits<double>::quiet_NaN();
    broken.save(folder.path());
    EXPECT_EQ(DeviceState::load(folder.path()), sample());
    ASSERT_EQ(LogCapture::lines.size(), 1);
    EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("device.json: ")));
}

TEST(StoredFrame, equalFramesHashAlike)
{
    const StoredFrame a{1, 2, 3, 4, QStringLiteral("D")};
    StoredFrame b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.display.reset();
    EXPECT_NE(a, b);
    EXPECT_EQ(StoredFrame::from(a.rect(), a.display), a);
}
