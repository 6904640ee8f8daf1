/*
 * Exercises the folder through which an app and its widget exchange a snapshot file and a mailbox
 * holding one file per action, using real files in temporary folders. Most tests pass that folder
 * in directly; the container tests and the child processes find it through an environment
 * variable. The program also plays its own second process: main() looks for a role argument before
 * it starts GoogleTest, and startWidgetSide() runs the same executable with such a role. The
 * child's exit code and output then tell the parent test how it went.
 */
#include "QtPrint.h"
#include "WidgetShared.h"
#include "WidgetSnapshot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "ProcessWait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built in UTC because the files hold UTC text ending in Z, so the expected strings do not depend
// on the machine's time zone.
QDateTime at(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2026, 3, 11), QTime(hour, minute, second, msec), QTimeZone::utc());
}

// The item number becomes the first field of the id, so item 7 reads
// 00000007-0000-0000-0000-000000000000 in the file and different items never share an id.
WidgetAction action(int item, bool done, const QDateTime& made)
{
    return {WidgetAction::Kind::setToday, QUuid(uint(item), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), done, made};
}

// Compares order by the text a file would hold. The date text is optional and is dereferenced
// unchecked, so pass only actions whose date can be written.
QStringList madeTexts(const QList<WidgetAction>& actions)
{
    QStringList texts;
    for (const WidgetAction& a : actions)
        texts.append(*ContainerJson::dateText(a.made));
    return texts;
}

// Creates the file or cuts an existing one to nothing first. A short write counts as failure, and
// the file is closed on return.
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds the JSON by hand instead of through WidgetAction, because made goes in word for word.
// That lets a test plant forms the encoder does not produce, such as a zone offset, a fraction of
// a second or a lower-case id.
QByteArray actionText(int item, const char* made, bool lowerCaseId = false)
{
    const QString id = ContainerJson::uuidText(action(item, true, {}).id);
    return QStringLiteral("{\"kind\":\"setToday\",\"id\":\"%1\",\"done\":true,\"made\":\"%2\"}")
        .arg(lowerCaseId ? id.toLower() : id, QLatin1StringView(made))
        .toUtf8();
}

// Uses lstat, so a link reports on itself and not on its target. A path that cannot be examined
// gives 0, which matches none of the modes expected here, so a missing file fails the comparison.
unsigned modeOf(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A private container in a fresh temporary folder.
class Mailbox : public ::testing::Test {
protected:
    // Only the outer folder exists after this. The mailbox path is just computed, so a test that
    // plants files must create it first, while enqueue() makes it by itself.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        box = dir.filePath(QStringLiteral("widget-actions"));
    }

    // Lists hidden and special entries too: without QDir::System a FIFO would be left out, and
    // without QDir::Hidden a dot file would go unnoticed. Sorting makes the result comparable with
    // a fixed list.
    QStringList files() const
    {
        QStringList names = QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    std::optional<QString> folder;
    QString box;
};

TEST(WidgetShared, withoutAContainerNothingHappens)
{
    // With no container, reads give nothing, writes report failure and the lists are empty.
    const std::optional<QString> none;
    EXPECT_EQ(WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, none), std::nullopt);
    EXPECT_FALSE(WidgetShared::write(WidgetSnapshot::empty(), WidgetShared::snapshotFile, none));
    EXPECT_FALSE(WidgetShared::enqueue(action(1, true, at(10, 0, 0)), none));
    EXPECT_TRUE(WidgetShared::pending(none).isEmpty());
    EXPECT_TRUE(WidgetShared::drain(none).isEmpty());
}

TEST(WidgetShared, containerIsAPrivateFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray saved = qgetenv(WidgetShared::containerVariable);

    // The default lives in the user's data folder.
    qunsetenv(WidgetShared::containerVariable);
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    EXPECT_EQ(WidgetShared::container(), root.filePath(QStringLiteral("data/dorvane/group")));
    qputenv("XDG_DATA_HOME", savedData);

    // Neither a nor b exists yet, so container() has to make the missing parents as well as the
    // last folder, which must end up with mode 0700.
    const QString group = root.filePath(QStringLiteral("a/b/group"));
    qputenv(WidgetShared::containerVariable, group.toUtf8());
    EXPECT_EQ(WidgetShared::container(), group);
    EXPECT_EQ(modeOf(group), 0700u);

    // An existing folder open to others is closed; a file in its place is no container.
    ::chmod(QFile::encodeName(group).constData(), 0755);
    EXPECT_EQ(WidgetShared::container(), group);
    EXPECT_EQ(modeOf(group), 0700u);

    const QString file = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeText(file, "x"));
    qputenv(WidgetShared::containerVariable, file.toUtf8());
    EXPECT_EQ(WidgetShared::container(), std::nullopt);

    qputenv(WidgetShared::containerVariable, saved);
}

// A container reached through a link is someone else's folder: it is neither closed nor written.
TEST(WidgetShared, aLinkedContainerIsRefused)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray saved = qgetenv(WidgetShared::containerVariable);
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString other = root.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/group")));
    // Mode 0755 serves as the tell-tale: had container() followed a link and closed the folder
    // behind it, the mode would read 0700 at the end of the test.
    for (const QString& folder : QStringList{other, other + QStringLiteral("/group")})
        ::chmod(QFile::encodeName(folder).constData(), 0755);

    // The container itself is a link.
    ASSERT_TRUE(QFile::link(other, root.filePath(QStringLiteral("linked"))));
    qputenv(WidgetShared::containerVariable, root.filePath(QStringLiteral("linked")).toUtf8());
    EXPECT_EQ(WidgetShared::container(), std::nullopt);

    // The app's folder that holds it is a link.
    qunsetenv(WidgetShared::containerVariable);
    // Here data/dorvane points at other, so data/dorvane/group resolves to a real folder that
    // already exists. Looking only at the last part of the path would accept it; the parent has to
    // be checked for being a link too.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QFile::link(other, root.filePath(QStringLiteral("data/dorvane"))));
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    EXPECT_EQ(WidgetShared::container(), std::nullopt);

    qputenv("XDG_DATA_HOME", savedData);
    qputenv(WidgetShared::containerVariable, saved);
    EXPECT_EQ(modeOf(other), 0755u);
    EXPECT_EQ(modeOf(other + QStringLiteral("/group")), 0755u);
    EXPECT_EQ(QDir(other + QStringLiteral("/group")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Mailbox, enqueueMakesThePrivateMailboxAndOneCompactFilePerAction)
{
    // The 750 ms are cut off and not rounded: the file says 10:00:01, where rounding would give
    // 10:00:02.
    ASSERT_TRUE(WidgetShared::enqueue(action(7, true, at(10, 0, 1, 750)), folder));
    EXPECT_EQ(modeOf(box), 0700u);

    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$"));
    EXPECT_TRUE(form.match(names.first()).hasMatch()) << names.first().toStdString();
    QFile file(box + u'/' + names.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{\"done\":true,\"id\":\"00000007-0000-0000-0000-000000000000\",\"kind\":\"setToday\","
                              "\"made\":\"2026-03-11T10:00:01Z\"}");

    // The fraction of a second does not survive the file.
    const QList<WidgetShared::Pending> pending = WidgetShared::pending(folder);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first().action, action(7, true, at(10, 0, 1)));
    EXPECT_EQ(pending.first().url, box + u'/' + names.first());
}

TEST_F(Mailbox, drainReturnsActionsOldestFirstAndEmptiesTheMailbox)
{
    // The three actions share one item id and still make three files, so a file's name cannot come
    // from the item. They are queued as second 5, 1, 3 and must come back as 1, 3, 5.
    for (const QDateTime& made : {at(10, 0, 5), at(10, 0, 1), at(10, 0, 3)})
        ASSERT_TRUE(WidgetShared::enqueue(action(1, true, made), folder));
    EXPECT_EQ(WidgetShared::pending(folder).size(), 3);
    EXPECT_EQ(madeTexts(WidgetShared::drain(folder)),
              (QStringList{"2026-03-11T10:00:01Z", "2026-03-11T10:00:03Z", "2026-03-11T10:00:05Z"}));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(WidgetShared::drain(folder).isEmpty());
}

TEST_F(Mailbox, actionsOfOneSecondKeepTheirFilesOrder)
{
    ASSERT_TRUE(QDir().mkdir(box));
    // The untick was written after the tick; its name sorts first.
    const struct {
        const char* name;
        bool done;
        // Since files hold whole seconds, these four actions tie on made. The file's modification
        // time decides next, then its name: B (1000) comes before A (2000), and C precedes D
        // because both have 3000.
        qint64 modifiedMs;
    } written[] = {
        {"B.json", true, 1000},
        {"A.json", false, 2000},
        {"D.json", true, 3000}, // same time as C: the name decides
        {"C.json", false, 3000},
    };
    for (const auto& w : written) {
        const QString path = box + u'/' + QLatin1StringView(w.name);
        ASSERT_TRUE(writeText(path, ContainerJson::encode(*action(1, w.done, at(10, 0, 1)).toJson())));
        QFile file(path);
        // setFileTime() needs an open file. writeText() has already closed its own handle, so no
        // later write can move the time that is set here.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(1773223201000 + w.modifiedMs, QTimeZone::utc()),
                                     QFileDevice::FileModificationTime));
    }
    QStringList order;
    for (const WidgetShared::Pending& p : WidgetShared::pending(folder))
        order.append(QFileInfo(p.url).fileName());
    EXPECT_EQ(order, (QStringList{"B.json", "A.json", "C.json", "D.json"}));
}

TEST_F(Mailbox, onlyDecodableRegularJsonFilesOfBoundedSizeAreActions)
{
    ASSERT_TRUE(QDir().mkdir(box));
    const QByteArray valid = actionText(1, "2026-03-11T10:00:01Z");
    // Trailing spaces are legal after a JSON value, so this text still decodes and only its size
    // matters. One space more, as in oversized.json, takes it past the limit.
    const QByteArray padded = valid + QByteArray(WidgetShared::maxFileSize - valid.size(), ' ');
    ASSERT_TRUE(writeText(box + "/ok.json", valid));
    ASSERT_TRUE(writeText(box + "/.hidden.json", actionText(2, "2026-03-11T10:00:02+01:00")));
    ASSERT_TRUE(writeText(box + "/full.json", padded)); // exactly the limit
    ASSERT_TRUE(writeText(box + "/lower.json", actionText(4, "2026-03-11T10:00:04Z", true)));

    // Each of these fails for one reason: a wrong or upper-case suffix, missing members, an
    // unknown kind, a fraction in the date, one byte too many, not being a regular file, or a
    // missing closing brace. The FIFO also guards against a hang, since a plain blocking open for
    // reading would wait for a writer. The link leads to valid text, so only its being a link can
    // rule it out.
    const QStringList ignored = {"notes.txt", "upper.JSON", "empty.json", "kind.json", "fraction.json",
                                 "oversized.json", "fifo.json", "link.json", "folder.json", "broken.json"};
    ASSERT_TRUE(writeText(box + "/notes.txt", valid));
    ASSERT_TRUE(writeText(box + "/upper.JSON", valid));
    ASSERT_TRUE(writeText(box + "/empty.json", "{}"));
    ASSERT_TRUE(writeText(box + "/kind.json", QByteArray(valid).replace("setToday", "setPad")));
    ASSERT_TRUE(writeText(box + "/fraction.json", actionText(5, "2026-03-11T10:00:05.5Z")));
    ASSERT_TRUE(writeText(box + "/oversized.json", padded + ' '));
    ASSERT_EQ(::mkfifo(QFile::encodeName(box + "/fifo.json").constData(), 0600), 0);
    ASSERT_TRUE(writeText(dir.filePath("outside.json"), valid));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.json"), box + "/link.json"));
    ASSERT_TRUE(QDir().mkdir(box + "/folder.json"));
    ASSERT_TRUE(writeText(box + "/broken.json", valid.left(valid.size() - 1)));

    // Four files qualify. The hidden one says 10:00:02+01:00, which is 09:00:02 in UTC and so
    // sorts first; ok.json and full.json share 10:00:01, and lower.json comes last.
    const QList<WidgetAction> drained = WidgetShared::drain(folder);
    EXPECT_EQ(madeTexts(drained),
              (QStringList{"2026-03-11T09:00:02Z", "2026-03-11T10:00:01Z", "2026-03-11T10:00:01Z", "2026-03-11T10:00:04Z"}));
    // The id was written in lower case and still reads as the same item.
    EXPECT_EQ(drained.last().id, action(4, true, {}).id);

    // What was not an action stays, through any number of drains.
    EXPECT_TRUE(WidgetShared::drain(folder).isEmpty());
    QStringList expected = ignored;
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(QFile::exists(dir.filePath("outside.json")));
}

TEST_F(Mailbox, aLinkedMailboxIsNeitherReadNorWritten)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    // The planted action is valid and would be returned if the link were followed, so the empty
    // lists below show that the link itself is refused.
    ASSERT_TRUE(writeText(elsewhere + "/a.json", actionText(1, "2026-03-11T10:00:01Z")));
    ASSERT_TRUE(QFile::link(elsewhere, box));
    EXPECT_TRUE(WidgetShared::pending(folder).isEmpty());
    EXPECT_TRUE(WidgetShared::drain(folder).isEmpty());
    EXPECT_FALSE(WidgetShared::enqueue(action(2, true, at(10, 0, 2)), folder));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{"a.json"});
    EXPECT_EQ(modeOf(elsewhere), 0755u);
}

TEST_F(Mailbox, aFileThatCannotBeRemovedIsAppliedOnce)
{
    ASSERT_TRUE(WidgetShared::enqueue(action(1, true, at(10, 0, 1)), folder));
    ASSERT_TRUE(WidgetShared::enqueue(action(2, true, at(10, 0, 2)), folder));
    QStringList tried;
    // Stands in for the removal step and reports failure, so the files stay on disk while drain()
    // still returns their actions.
    const auto refuse = [&](const QString& path) {
        tried.append(path);
        return false;
    };
    EXPECT_EQ(WidgetShared::drain(folder, refuse).size(), 2);
    EXPECT_EQ(tried.size(), 2);
    EXPECT_EQ(files().size(), 2);

    // Kept on disk but remembered: neither drained nor listed again; a new action still is.
    ASSERT_TRUE(WidgetShared::enqueue(action(3, false, at(10, 0, 0)), folder));
    EXPECT_EQ(WidgetShared::pending(folder).size(), 1);
    // This drain uses the normal removal, which could delete the two older files. Three files are
    // present before it and two after, so only the new one was removed and the remembered ones
    // were left alone.
    EXPECT_EQ(WidgetShared::drain(folder), (QList<WidgetAction>{action(3, false, at(10, 0, 0))}));
    EXPECT_TRUE(WidgetShared::drain(folder).isEmpty());
    EXPECT_EQ(files().size(), 2);
}

TEST_F(Mailbox, aFileInAClosedMailboxIsAppliedOnce)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_TRUE(WidgetShared::enqueue(action(1, true, at(10, 0, 1)), folder));
    // Mode 0500 still lets the folder be listed and its files read, but deleting an entry needs
    // write permission on the folder. The mode is put back before the end so that the temporary
    // folder can be cleared away.
    ASSERT_EQ(::chmod(QFile::encodeName(box).constData(), 0500), 0);
    EXPECT_EQ(WidgetShared::drain(folder).size(), 1);
    EXPECT_TRUE(WidgetShared::drain(folder).isEmpty());
    ::chmod(QFile::encodeName(box).constData(), 0700);
    EXPECT_EQ(files().size(), 1);
}

TEST_F(Mailbox, snapshotFileIsReplacedWholeAndOnlyAsAPlainFile)
{
    WidgetSnapshot snapshot;
    snapshot.generated = at(14, 0, 0);
    snapshot.today = {{action(1, true, {}).id, QStringLiteral("Water plants"), false}};
    ASSERT_TRUE(WidgetShared::write(snapshot, WidgetShared::snapshotFile, folder));
    EXPECT_EQ(WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, folder), snapshot);
    // Changing false to true makes the JSON one byte shorter. If the old file were overwritten in
    // place without being cut, a stray last byte would remain and the read below would fail.
    snapshot.today.first().done = true;
    ASSERT_TRUE(WidgetShared::write(snapshot, WidgetShared::snapshotFile, folder));
    EXPECT_EQ(WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, folder), snapshot);
    // The full listing shows that two writes leave no temporary file behind, and that writing a
    // snapshot does not create the mailbox.
    EXPECT_EQ(QDir(*folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"widget-snapshot.json"});

    // A date with a fraction spoils the file.
    const QString path = dir.filePath(QStringLiteral("widget-snapshot.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(writeText(path, QByteArray(text).replace("14:00:00Z", "14:00:00.1Z")));
    EXPECT_EQ(WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, folder), std::nullopt);

    // A link in the file's place is neither read nor written through.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(writeText(elsewhere, text));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_EQ(WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, folder), std::nullopt);
    EXPECT_FALSE(WidgetShared::write(WidgetSnapshot::empty(), WidgetShared::snapshotFile, folder));
    // Reading the target back shows that the refused write did not reach it through the link.
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), text);

    // Missing folders are not created.
    const std::optional<QString> missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(WidgetShared::write(snapshot, WidgetShared::snapshotFile, missing));
    EXPECT_FALSE(QFileInfo::exists(*missing));
}

// ---- Two processes: this program runs again as the widget side.

constexpr char widgetSideRole[] = "--widget-side";
constexpr char tickerRole[] = "--ticker";
// Shared by both processes: the child writes this many actions and the parent waits for the same
// number.
constexpr int tickerRuns = 40;

// Reads the snapshot, ticks as a widget would, and prints what the widget would show.
int widgetSide()
{
    const std::optional<QString> container = WidgetShared::container();
    const auto snapshot = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
    if (!snapshot || snapshot->today.size() != 3)
        return 2;
    const QUuid a = snapshot->today[0].id, b = snapshot->today[1].id;
    // The writing order differs from the made order on purpose of the check: a is ticked at second
    // 5 and unticked at second 3, but the untick is written last. Sorted by made, a ends up done;
    // taken as written, it would not.
    for (const WidgetAction& act : {WidgetAction{WidgetAction::Kind::setToday, a, true, at(10, 0, 5)},
                                    WidgetAction{WidgetAction::Kind::setToday, b, true, at(10, 0, 1)},
                                    WidgetAction{WidgetAction::Kind::setToday, a, false, at(10, 0, 3)}}) {
        if (!WidgetShared::enqueue(act, container))
            return 3;
    }
    QList<WidgetAction> actions;
    for (const WidgetShared::Pending& p : WidgetShared::pending(container))
        actions.append(p.action);
    const auto shown = snapshot->applying(actions).toJson();
    if (!shown)
        return 4;
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 5;
    out.write(ContainerJson::encode(*shown));
    return 0;
}

// Ticks item n for n = 0, 1, ... as fast as it can.
int ticker()
{
    const std::optional<QString> container = WidgetShared::container();
    for (int n = 0; n < tickerRuns; ++n) {
        // Each n gives a separate id, which lets the parent tell a repeated action from a lost
        // one. The n % 60 keeps the seconds valid should tickerRuns grow past 60.
        if (!WidgetShared::enqueue(action(n, true, at(10, 0, n % 60)), container))
            return 3;
    }
    return 0;
}

// Starts this same executable with the role as its first argument, which main() checks. The child
// inherits the environment except for the container variable, which points it at the test's
// folder. start() does not wait for the child to finish, so callers must do that; destroying the
// QProcess kills a child that is still running, so keep the pointer for as long as it is needed.
std::unique_ptr<QProcess> startWidgetSide(const QString& container, const char* role)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(WidgetShared::containerVariable), container);
    process->setProcessEnvironment(environment);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({QString::fromLatin1(role)});
    process->start();
    return process;
}

// Each file made in the container is its user's alone from the first write, whatever the umask,
// so nothing is left for a later start to close.
TEST_F(Mailbox, filesMadeInTheContainerAreTheUsersAloneWhateverTheUmask)
{
    // Under umask 022 an ordinary new file would be readable by others (0644), so the 0600
    // expected below must come from the writing code.
    const mode_t saved = ::umask(022);
    // These two use EXPECT because an ASSERT would leave the function before the umask, which
    // belongs to the whole process, is restored.
    EXPECT_TRUE(WidgetShared::write(WidgetSnapshot::empty(), WidgetShared::snapshotFile, folder));
    EXPECT_TRUE(WidgetShared::enqueue(action(3, true, at(10, 0, 1)), folder));
    ::umask(saved);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("widget-snapshot.json"))), 0600u);
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(modeOf(box + u'/' + names.first()), 0600u);
}

TEST_F(Mailbox, appAndWidgetExchangeASnapshotAndActions)
{
    WidgetSnapshot published;
    published.generated = at(9, 59, 0);
    // Three lines, because widgetSide() exits with 2 for any other count. The third is never
    // ticked and must come through unchanged.
    for (int i = 1; i <= 3; ++i)
        published.today.append({QUuid::createUuid(), QStringLiteral("Line %1").arg(i), false});
    published.upNext = {{QUuid::createUuid(), QStringLiteral("Stand-up"), at(11, 0, 0),
                         WidgetSnapshot::UpNext::Kind::reminder, QUuid::createUuid()}};
    ASSERT_TRUE(WidgetShared::write(published, WidgetShared::snapshotFile, folder));

    const auto widget = startWidgetSide(*folder, widgetSideRole);
    ASSERT_TRUE(processEnded(*widget, 30000)) << widget->errorString().toStdString();
    ASSERT_EQ(widget->exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(widget->exitCode(), 0) << widget->readAllStandardError().toStdString();

    // The widget shows its ticks before the app has seen them: the latest per line wins.
    WidgetSnapshot expected = published;
    expected.today[0].done = true;
    expected.today[1].done = true;
    const auto shown = ContainerJson::decode(widget->readAllStandardOutput());
    ASSERT_TRUE(shown);
    // Equality covers the untouched parts as well, so the generated time, the third line and the
    // upcoming entry must survive the trip through both processes.
    EXPECT_EQ(WidgetSnapshot::fromJson(*shown), expected);

    // The app drains them in `made` order and reaches the same state.
    const QList<WidgetAction> drained = WidgetShared::drain(folder);
    EXPECT_EQ(madeTexts(drained),
              (QStringList{"2026-03-11T10:00:01Z", "2026-03-11T10:00:03Z", "2026-03-11T10:00:05Z"}));
    // App and widget apply the same actions to the same snapshot, so what the widget showed early
    // is what the app arrives at.
    EXPECT_EQ(published.applying(drained), expected);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(Mailbox, actionsWrittenWhileTheAppDrainsArriveOnceEach)
{
    const auto widget = startWidgetSide(*folder, tickerRole);
    QSet<QUuid> seen;
    int received = 0;
    QDeadlineTimer deadline(30000);
    // Drains while the child is still writing, so a half-written file that was visible under its
    // final name could be skipped or misread here. The deadline keeps a stuck child from blocking
    // the test run.
    while (received < tickerRuns && !deadline.hasExpired()) {
        for (const WidgetAction& a : WidgetShared::drain(folder)) {
            ++received;
            seen.insert(a.id);
        }
        // The process state is asked first: once the child has ended no new file can appear, so an
        // empty mailbox is then final. Asked the other way round, a file could arrive between the
        // two checks.
        if (widget->state() == QProcess::NotRunning && WidgetShared::pending(folder).isEmpty())
            break;
        QThread::yieldCurrentThread();
    }
    ASSERT_TRUE(processEnded(*widget, 30000));
    EXPECT_EQ(widget->exitCode(), 0);
    // Both counts are needed. One action delivered twice and another lost would still give 40
    // received, but only 39 different ids.
    EXPECT_EQ(received, tickerRuns);
    EXPECT_EQ(seen.size(), tickerRuns);
    EXPECT_TRUE(files().isEmpty());
}

} // namespace

// Dispatches on the role before GoogleTest is set up, so a child does its one job and returns its
// code without running tests, which would start further children. The application object comes
// first because startWidgetSide() needs it for the path of the executable.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], widgetSideRole) == 0)
        return widgetSide();
    if (argc > 1 && qstrcmp(argv[1], tickerRole) == 0)
        return ticker();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
