/*
 * Checks how DeviceState is written to and read back from the file that filePath names inside a
 * data folder. The fixture gives each test its own temporary folder and an empty list of captured
 * log lines, so tests can compare both the loaded state and the exact number of messages. Most
 * cases start from sample(), change either the state or its JSON, and compare the whole decoded
 * state by equality. The file tests go through save and load, the decode tests hand text straight
 * to decode. Later tests put unusual files, extreme numbers and a full disk in the way and expect
 * defaults, clamped values or the untouched old file.
 */
#include "Store/DeviceState.h"
#include "Store/KeepOnScreen.h"

#include "CollidingFrames.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// GoogleTest finds this by argument lookup and prints a state as its JSON when a comparison fails.
// A state holding NaN has no encoding, so the placeholder keeps the printer from reading an empty
// optional.
void PrintTo(const DeviceState& state, std::ostream* os)
{
    *os << state.encode().value_or("<not encodable>").toStdString();
}

namespace {

const QUuid sticky(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid pad(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const QUuid set(QStringLiteral("E4A1C3B2-0D9F-4E8A-9B7C-5A6D3F2E1C0B"));

// The flags, the set and newCount all differ from what a missing or mistyped key reads as, so a
// field that gets lost in a round trip makes the comparison fail. Tests that expect a partial loss
// change a fresh copy of this state.
DeviceState sample()
{
    DeviceState state;
    // One frame carries a display and the next has none, so both forms of the optional pass
    // through the file.
    state.frames.insert(sticky, StoredFrame{120.5, 640, 260, 220, QStringLiteral("0C1D2E3F-4A5B-5C6D-8E7F-8091A2B3C4D5")});
    state.frames.insert(pad, StoredFrame{-300, -20.25, 280, 290, std::nullopt});
    state.z.insert(sticky, 14);
    // The value is 9007199254740993. A double would round it to 9007199254740992, so equality
    // after loading shows that ranks stay integers all the way.
    state.z.insert(pad, (qint64(1) << 53) + 1); // beyond what a double holds exactly
    // Kept equal to the highest rank. Decoding raises a lower counter to that rank, so the cases
    // that remove or lower zCounter expect this same value back.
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

// Reads the file without going through DeviceState, so the stored keys themselves can be checked.
// A file that cannot be opened is recorded as a failure and yields an empty object, and the
// calling test goes on.
QJsonObject readObject(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The ASSERT leaves only this helper, not the calling test. The bytes reach the disk when the
// local QFile is destroyed on return, so a caller may load the file right after.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DeviceStateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The list is static and outlives a test, so lines from an earlier test would otherwise be
        // counted in this one.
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
    // QJsonObject returns its keys sorted, so the list is alphabetical. It is compared whole,
    // which means that adding, renaming or dropping a stored key needs a change here too.
    EXPECT_EQ(written.keys(), (QStringList{"activeSet", "frames", "hidden", "hintsDismissed", "newCount",
                                           "presentation", "seeded", "widgets", "z", "zCounter"}));
    EXPECT_EQ(written.value("activeSet").toString(), "E4A1C3B2-0D9F-4E8A-9B7C-5A6D3F2E1C0B");
    EXPECT_TRUE(written.value("frames").toObject().contains("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    // A frame without a display leaves the key out instead of storing null.
    EXPECT_FALSE(written.value("frames").toObject().value("1B4E28BA-2FA1-11D2-883F-0016D3CCA427").toObject().contains("display"));

    // This state has no activeSet, frames or widgets. If save merged into the old file instead of
    // replacing it, the first state's entries would show up in the load below. The counter equals
    // the single rank, so loading has no reason to raise it.
    DeviceState second;
    second.zCounter = 11;
    second.z.insert(sticky, 11);
    second.save(folder.path());
    EXPECT_EQ(DeviceState::load(folder.path()), second);
    EXPECT_FALSE(readObject(DeviceState::filePath(folder.path())).contains("activeSet"));
    EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join('\n').toStdString();
}

// Describes one change twice: what happens to the JSON, and what that should do to the decoded
// state. Anything that expected does not touch must come back as in sample(), which is how the
// cases check that damage stays local.
struct DecodeCase {
    const char* name;
    std::function<void(QJsonObject&)> edit;     // applied to the sample's JSON
    std::function<void(DeviceState&)> expected; // applied to the sample
};

TEST(DeviceStateDecode, missingOrMistypedKeysReadAsTheirDefaultsAndTheRestIsKept)
{
    const QJsonObject full = QJsonDocument::fromJson(*sample().encode()).object();
    // QUuid prints lower case, while the file's keys are upper case without braces. Without
    // toUpper the edits below would miss the existing entry and add a second one.
    const QString stickyKey = sticky.toString(QUuid::WithoutBraces).toUpper();
    const QString padKey = pad.toString(QUuid::WithoutBraces).toUpper();
    // toObject returns a copy, so changing a nested member means taking out each level, editing it
    // and putting it back from the inside out. Leaving out one of the write-backs would make the
    // edit vanish and the case test nothing.
    auto setFrameMember = [&](QJsonObject& o, const QString& key, const char* member, const QJsonValue& value) {
        QJsonObject frames = o["frames"].toObject();
        QJsonObject frame = frames[key].toObject();
        frame[member] = value;
        frames[key] = frame;
        o["frames"] = frames;
    };

    // A scalar of the wrong type reads as its default, and numbers are not taken as flags nor text
    // as numbers. An identifier may be in lower case but not in braces. A bad entry in frames or z
    // costs only that entry, while a table that is missing or not an object reads as empty. The
    // counter follows a further rule: it is never lower than the highest rank that was kept.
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
             // Only the pad's frame is incomplete, so the sticky's frame has to survive, and so
             // does the pad's own rank in z.
             frame.remove("w");
             frames[padKey] = frame;
             o["frames"] = frames;
         },
         [](DeviceState& s) { s.frames.remove(pad); }},
        {"a frame with x as text", [&](QJsonObject& o) { setFrameMember(o, stickyKey, "x", "120"); },
         [](DeviceState& s) { s.frames.remove(sticky); }},
        {"a frame keyed by something else than a uuid", [&](QJsonObject& o) {
             QJsonObject frames = o["frames"].toObject();
             // The pad's frame is copied, not moved. Its proper entry is still there, so ignoring
             // the odd key leaves the state exactly as in sample().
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
             // Losing the sticky's rank does not affect its frame. The counter stays as well,
             // because the pad still holds the highest rank.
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
             // The ranks have to be small here. With the sample's ranks the counter would be
             // raised to 9007199254740993 and its default would never be seen. With 3 as the
             // highest rank, the default of 10 stands.
             o["z"] = QJsonObject{{"6F9619FF-8B86-D011-B42D-00C04FC964FF", 3}};
         },
         [](DeviceState& s) {
             s.zCounter = 10;
             s.z = {{sticky, 3}};
         }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one case's edit does not carry over into the next.
        QJsonObject json = full;
        c.edit(json);
        DeviceState expected = sample();
        c.expected(expected);
        // The edited object is turned back into text first, so the parser is part of what is
        // tested, including its handling of the integers above 2^53.
        EXPECT_EQ(DeviceState::decode(QJsonDocument(json).toJson()), expected);
    }
}

TEST(DeviceStateDecode, textThatIsNoJsonObjectReadsAsTheDefaultState)
{
    // Covers empty text, broken and cut-off JSON, JSON whose top level is something other than an
    // object, and bytes that are not valid UTF-8.
    for (const char* text : {"", "not json", "{\"frames\":", "[1,2]", "\"text\"", "null", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DeviceState::decode(text), DeviceState());
    }
    EXPECT_EQ(DeviceState::decode("{}"), DeviceState());
    // Pins the default that other cases here rely on when they expect a counter of 10.
    EXPECT_EQ(DeviceState().zCounter, 10);
}

TEST_F(DeviceStateFile, onlyFailedReadsAndWritesAreLogged)
{
    // Missing and garbage files read as the default state without a word.
    EXPECT_EQ(DeviceState::load(folder.filePath("absent")), DeviceState());
    // The file opens and reads without trouble and only its content is useless, which counts as a
    // default state and not as a failed read.
    writeFile(DeviceState::filePath(folder.path()), "garbage");
    EXPECT_EQ(DeviceState::load(folder.path()), DeviceState());
    EXPECT_TRUE(LogCapture::lines.isEmpty()) << LogCapture::lines.join('\n').toStdString();

    // A folder where the file should be cannot be read.
    const QString blocked = folder.filePath("blocked");
    // mkpath creates a directory under the very name of the state file, so the path exists but
    // reading it as a file fails.
    ASSERT_TRUE(QDir().mkpath(DeviceState::filePath(blocked)));
    EXPECT_EQ(DeviceState::load(blocked), DeviceState());
    // This has to be an ASSERT, since last() on an empty list is not allowed.
    ASSERT_EQ(LogCapture::lines.size(), 1);
    // A captured line begins with the numeric message type, so this also checks that the message
    // is a warning.
    EXPECT_TRUE(LogCapture::lines.last().startsWith(QStringLiteral("%1 com.brenvik.dorvane.app device.json: ").arg(QtWarningMsg)))
        << LogCapture::lines.last().toStdString();

    // A data folder beneath a plain file cannot be created or written.
    writeFile(folder.filePath("plain"), "x");
    // "plain" is a file, so no directory can be made below it. The count of 2 that follows is the
    // earlier read failure plus exactly one line for this save.
    sample().save(folder.filePath("plain/Dorvane"));
    ASSERT_EQ(LogCapture::lines.size(), 2);
    EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("com.brenvik.dorvane.app device.json: ")));
}

TEST_F(DeviceStateFile, aStateThatCannotBeEncodedLeavesTheFileAlone)
{
    sample().save(folder.path());
    DeviceState broken = sample();
    // JSON has no notation for NaN, so this one width makes the whole state impossible to encode.
    // The good file saved just before must remain, with one log line for the refused save.
    broken.frames[sticky].w = std::numeric_limits<double>::quiet_NaN();
    broken.save(folder.path());
    EXPECT_EQ(DeviceState::load(folder.path()), sample());
    ASSERT_EQ(LogCapture::lines.size(), 1);
    EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("device.json: ")));
}

// Equal frames have to give equal hashes or hashed containers would lose them. The display takes
// part in equality, and a frame rebuilt from its rectangle and display equals the one it came
// from.
TEST(StoredFrame, equalFramesHashAlike)
{
    const StoredFrame a{1, 2, 3, 4, QStringLiteral("D")};
    StoredFrame b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.display.reset();
    EXPECT_NE(a, b);
    EXPECT_EQ(StoredFrame::from(a.rect(), a.display), a);
}

// Identifiers a crafted file picks to share QUuid's hash still spread over the tables; with them in
// one bucket a start with a full file took minutes (the start itself is timed in bench/).
TEST(DeviceStateDecode, collidingIdentifiersHashApart)
{
    const DeviceState state = DeviceState::decode(CollidingFrames::deviceJson(1000, true));
    // Entries that were dropped or merged while decoding would lower this count, and the distinct
    // hashes counted below would then mean little.
    ASSERT_EQ(state.frames.size(), 1000);
    // Collects distinct hash values under one fixed seed, so the result is the same on each run.
    // If all identifiers still shared a hash, the set would end up with a single element.
    QSet<size_t> hashes;
    for (auto it = state.frames.keyBegin(); it != state.frames.keyEnd(); ++it)
        hashes.insert(qHash(*it, 0x5eed));
    // Allows a few chance collisions among the 1000 identifiers.
    EXPECT_GT(hashes.size(), 990);
}

// Whatever sits where the file should be, the start goes on with the default state and says so once.
TEST_F(DeviceStateFile, hostileFilesReadAsTheDefaultStateWithOneLogLine)
{
    const QString path = DeviceState::filePath(folder.path());
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Opening a FIFO for reading waits until somebody opens it for writing, and /dev/zero never
    // reaches an end, so neither can simply be read to the end. The oversized file begins with a
    // valid state and is then extended with zero bytes to 4194305, one byte past the limit.
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"linkToDevZero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"oversized",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.write(sample().encode().value()));
             ASSERT_TRUE(file.resize(4 * 1024 * 1024 + 1)); // beyond the 4 MiB read
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Clears what the previous case left. For a link this removes the link itself and not its
        // target. On the first pass nothing is there and the result is ignored.
        QFile::remove(path);
        each.make();
        LogCapture::lines.clear();
        // The load runs on its own thread so that a read that blocks shows up as a timeout instead
        // of stopping the whole test run.
        auto read = std::async(std::launch::async, [&] { return DeviceState::load(folder.path()); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a reader stuck on the FIFO go, so the test can end.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the read did not return";
            read.wait();
            continue;
        }
        EXPECT_EQ(read.get(), DeviceState());
        ASSERT_EQ(LogCapture::lines.size(), 1) << LogCapture::lines.join('\n').toStdString();
        EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("device.json: ")));
    }

    // A link to a plain file is still read.
    QFile::remove(path);
    // The folder "elsewhere" does not exist yet, so this also relies on save creating it.
    sample().save(folder.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(DeviceState::filePath(folder.filePath("elsewhere")), path));
    EXPECT_EQ(DeviceState::load(folder.path()), sample());
}

// Numbers no app would write: counters come back inside a sane range, a frame far away is
// brought back onto the screen by keepOnScreen, and a frame of a size no window has is no frame.
TEST(DeviceStateDecode, hostileNumbersAreBroughtIntoRange)
{
    struct Case {
        const char* name;
        const char* json;
        qint64 newCount;
        qint64 zCounter;
        bool frameKept;
    };
    const char* frameKey = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    // Both counters are held between 0 and 2^62, which leaves room to count on without overflow. A
    // negative zCounter becomes 0, while a missing one is the default 10. A frame is judged by its
    // size alone: position 1e308 with size 240 by 200 is kept, width 1e9 or a negative size drops
    // the frame.
    const Case cases[] = {
        {"hugeCounts", R"({"newCount":9223372036854775807,"zCounter":9223372036854775807,"frames":{"%1":{"x":1e308,"y":1e308,"w":240,"h":200}}})",
         qint64(1) << 62, qint64(1) << 62, true},
        {"negativeCounts", R"({"newCount":-7,"zCounter":-9223372036854775807,"frames":{"%1":{"x":-1e308,"y":-1e308,"w":240,"h":200}}})",
         0, 0, true},
        {"farAway", R"({"newCount":3,"frames":{"%1":{"x":1e9,"y":-1e9,"w":300,"h":260}}})", 3, 10, true},
        {"beyondInt", R"({"frames":{"%1":{"x":2147483647,"y":-2147483648,"w":240,"h":100}}})", 0, 10, true},
        {"hugeSize", R"({"frames":{"%1":{"x":10,"y":10,"w":1e308,"h":1e308}}})", 0, 10, false},
        {"wideSize", R"({"frames":{"%1":{"x":10,"y":10,"w":1e9,"h":260}}})", 0, 10, false},
        {"tallSize", R"({"frames":{"%1":{"x":10,"y":10,"w":240,"h":2147483648}}})", 0, 10, false},
        {"negativeSize", R"({"frames":{"%1":{"x":10,"y":10,"w":-1e9,"h":-5}}})", 0, 10, false},
    };
    const QRectF screen(0, 0, 1920, 1080);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The JSON texts hold %1 where the frame's identifier belongs, so that each case stays
        // readable.
        const DeviceState state = DeviceState::decode(QString::fromUtf8(each.json).arg(QLatin1String(frameKey)).toUtf8());
        EXPECT_EQ(state.newCount, each.newCount);
        EXPECT_EQ(state.zCounter, each.zCounter);
        ASSERT_EQ(state.frames.size(), each.frameKept ? 1 : 0);
        if (!each.frameKept)
            continue;
        const StoredFrame frame = state.frames.begin().value();
        // Decoding already limits coordinates to a million either way, so 1e308 or 1e9 never
        // reaches the geometry code.
        for (const double value : {frame.x, frame.y})
            EXPECT_LE(std::abs(value), 1e6);
        // The kept frames measure at most 300 by 260 and fit the 1920 by 1080 screen, so full
        // containment can be demanded here. A frame larger than the screen could not meet it.
        const QRectF kept = keepOnScreen(frame.rect(), QList<QRectF>{screen}, screen);
        EXPECT_TRUE(screen.contains(kept)) << kept.x() << ' ' << kept.y() << ' ' << kept.width() << ' ' << kept.height();
    }
}

// A disk that fills up while the file is written keeps the old file whole and says so.
TEST_F(DeviceStateFile, aFailedWriteKeepsTheOldFile)
{
    DeviceState small;
    small.seeded = true;
    small.frames.insert(sticky, StoredFrame{10, 20, 240, 200, std::nullopt});
    small.save(folder.path());
    const QString path = DeviceState::filePath(folder.path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // The same QFile is opened again after the failed save, and opening one that is still open
    // would fail.
    file.close();

    // Smaller than a file's write buffer, so the write itself seems to succeed and only the
    // flush meets the full disk.
    DeviceState large = small;
    // The first field of the identifier varies with i, so these are 60 distinct frames on top of
    // the sticky's.
    for (uint i = 0; i < 60; ++i)
        large.frames.insert(QUuid(i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), StoredFrame{double(i), 20, 240, 200, std::nullopt});
    // The two sizes set up the case: above 2048 bytes so that the limit is hit, and below 16 KiB
    // so that the data still fits the write buffer.
    ASSERT_GT(large.encode()->size(), 2048);
    ASSERT_LT(large.encode()->size(), 16 * 1024);
    {
        // The limit applies only within this block, so reading back and comparing happen under
        // normal conditions.
        FileSizeLimit full(2048);
        ASSERT_TRUE(full.active());
        large.save(folder.path());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(DeviceState::load(folder.path()), small);
    ASSERT_EQ(LogCapture::lines.size(), 1);
    EXPECT_TRUE(LogCapture::lines.last().contains(QStringLiteral("device.json: "))) << LogCapture::lines.last().toStdString();
    // A temporary file left by the failed save would make this 2. Hidden files are counted because
    // such a file may begin with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
