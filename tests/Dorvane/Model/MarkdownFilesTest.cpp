/*
 * Checks how notes are written out as Markdown files and how Markdown, text and HTML files come
 * back as notes, with real files in temporary folders. A test prepares the files, puts a folder or
 * picked paths into the harness's chooser, runs the export or import command and then compares the
 * toast, the folder's entries or the model's notes. The chooser has to be filled before the
 * command runs, because an empty one counts as a cancelled dialog. Other tests call the naming,
 * writing and decoding functions directly, without a dialog.
 */
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Markdown.h"
#include "Model/NoteFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringConverter>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// An unreadable file gives a marker text and not empty bytes, so a missing file cannot pass for an
// empty one in a comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates missing parent folders and replaces an existing file. ASSERT_TRUE needs a function that
// returns void, and a failure leaves this helper but not the calling test. The file is closed and
// flushed on return, so the caller can read it at once.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Hidden and system entries are listed too, so a temporary dot file or a broken link left behind
// shows up in the comparison. The sort by name is case-sensitive: "Plan.md" comes before
// "plan.md".
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class MarkdownFilesTest : public ::testing::Test {
protected:
    // Has to be declared before the harness, which takes its path: members are built in the order
    // of their declaration.
    QTemporaryDir folder;
    // Kept apart from the model's own folder, so that listings show the test's files and nothing
    // that the store writes.
    QTemporaryDir files;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    // Without blocks the new note still gets one empty paragraph, which describe() prints as "p:".
    Note* note(const QString& title, const QList<BlockData>& blocks = {})
    {
        return model.noteOps().newNote(title, std::nullopt, blocks, false);
    }

    // Can be called repeatedly, since mkpath() also succeeds for a folder that exists. The last
    // part of the path is the name the export toast shows.
    QString backup()
    {
        const QString path = files.filePath(QStringLiteral("Backup"));
        QDir().mkpath(path);
        return path;
    }

    // Title and blocks of every note, by title.
    QMap<QString, QStringList> importedNotes()
    {
        // Notes with the same title would overwrite each other here, so this suits tests whose
        // titles differ.
        QMap<QString, QStringList> out;
        for (Note* n : model.notes())
            out.insert(n->title(), describe(n->blocks()));
        return out;
    }
};

struct NameCase {
    QString title;
    QString name;
};

TEST_F(MarkdownFilesTest, fileNamesAreSafeShortAndUniqueIgnoringCase)
{
    // The title is cut after 120 characters, which leaves the 119 letters and the space behind
    // them. The next two titles meet a limit of 240 bytes first: 60 emoji of 4 bytes or 80
    // accented letters of 3, with no character split.
    const QString longTitle = QString(119, u'a') + QStringLiteral(" tail that is cut");
    const QString emoji = QStringLiteral("😀").repeated(100); // 4 bytes each
    const QString accents = QStringLiteral("e\u0301").repeated(100); // 3 bytes per character
    // The rows pin the order of the steps. A newline becomes a hyphen before blanks are trimmed,
    // or " \n " would end as "Untitled". Leading dots go after the trim: " ... " is left with
    // nothing and falls back to "Untitled", while ". .x" loses its first dot and keeps the space
    // that followed it.
    const QList<NameCase> table{
        {QString(), QStringLiteral("Untitled.md")},
        {QStringLiteral("Q3: plan/budget"), QStringLiteral("Q3- plan-budget.md")},
        {QStringLiteral("back\\slash\ttab"), QStringLiteral("back-slash-tab.md")},
        {QStringLiteral(".profile"), QStringLiteral("profile.md")},
        {QStringLiteral(". .x"), QStringLiteral(" .x.md")},
        {QStringLiteral(" ... "), QStringLiteral("Untitled.md")},
        {QStringLiteral(" \n "), QStringLiteral("-.md")},
        {longTitle, QString(119, u'a') + QStringLiteral(" .md")},
        {emoji, QStringLiteral("😀").repeated(60) + QStringLiteral(".md")},
        {accents, QStringLiteral("e\u0301").repeated(80) + QStringLiteral(".md")},
    };
    for (const NameCase& c : table) {
        QSet<QString> used;
        const QString name = NoteOps::markdownFileName(c.title, used, files.path());
        EXPECT_EQ(name, c.name) << c.title.toStdString();
        // 240 bytes of title and 3 of ".md". That stays 12 below the 255 bytes common Linux file
        // systems allow for a name, which leaves room for a number.
        EXPECT_LE(name.toUtf8().size(), 243);
        // Names are remembered in lower case, which is how "PLAN" collides with "Plan" below.
        EXPECT_EQ(used, QSet<QString>{name.toLower()});
    }

    // From here one set serves several titles in a row, as in an export of many notes.
    QSet<QString> used;
    writeFile(files.filePath(QStringLiteral("Report.md")), "mine");
    // The link points nowhere, and a plain existence check follows links and would call the name
    // free. It still has to count as taken, so "Report" moves on to 3.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(files.filePath(QStringLiteral("Report 2.md"))).constData()), 0);
    QStringList names;
    for (const char* title : {"Plan", "PLAN", "plan", "Report", "Sale %1", "sale %1"})
        names << NoteOps::markdownFileName(QString::fromUtf8(title), used, files.path());
    // "%1" in a title has to survive as text: were the number put in by way of a pattern made from
    // the title, it would land in the title's own placeholder.
    EXPECT_EQ(names, (QStringList{"Plan.md", "PLAN 2.md", "plan 3.md", "Report 3.md", "Sale %1.md", "sale %1 2.md"}));
}

TEST_F(MarkdownFilesTest, exportWritesUnlockedNotesAndNeverReplacesAFile)
{
    Note* plan = note(QStringLiteral("Plan"), {todo(QStringLiteral("Call"), true), paragraph(QStringLiteral("Body"))});
    Note* locked = note(QStringLiteral("Diary"));
    Note* other = note(QStringLiteral("plan"));
    // Locked outside the undo stack; the export is then expected to pass the note over and count
    // it in the toast.
    model.withoutUndo([&] { locked->setLocked(true); });
    writeFile(backup() + QStringLiteral("/Plan.md"), "already here");
    harness.chooser.folder = backup();

    model.noteOps().exportNotesAsMarkdown(QList<Note*>{plan, locked, other});
    EXPECT_EQ(model.toast()->text, "Exported 2 notes to Backup · 1 locked skipped");
    EXPECT_FALSE(model.toast()->hasButton());
    EXPECT_EQ(harness.chooser.prompts,
        (QStringList{"Export", "Choose a folder for your notes as Markdown files"}));
    // "Plan" finds Plan.md on disk and becomes "Plan 2.md". For "plan" the name plan.md is free,
    // because the names given in this export hold just "plan 2.md" and the disk tells the cases
    // apart. The test therefore needs a case-sensitive file system.
    EXPECT_EQ(entries(backup()), (QStringList{"Plan 2.md", "Plan.md", "plan.md"}));
    EXPECT_EQ(readAll(backup() + QStringLiteral("/Plan.md")), "already here");
    EXPECT_EQ(readAll(backup() + QStringLiteral("/Plan 2.md")),
        Markdown::render(QStringLiteral("Plan"), plan->blocks()).toUtf8());
    // Spelled out as well, since the comparison with render() would still hold if the format
    // itself changed.
    EXPECT_EQ(readAll(backup() + QStringLiteral("/Plan 2.md")), "# Plan\n\n- [x] Call\nBody\n");

    // Unlocked for this run, it is written; one note says "notes" too.
    harness.lock.unlocked.insert(locked->uuid());
    model.noteOps().exportNotesAsMarkdown(QList<Note*>{locked});
    EXPECT_EQ(model.toast()->text, "Exported 1 notes to Backup");
    EXPECT_TRUE(QFile::exists(backup() + QStringLiteral("/Diary.md")));
}

TEST_F(MarkdownFilesTest, exportWithoutAFolderDoesNothing)
{
    note(QStringLiteral("Plan"));
    model.noteOps().exportNotesAsMarkdown();
    EXPECT_FALSE(model.toast().has_value());
    // One call to the chooser records two strings, so it was asked exactly once and answered with
    // no folder.
    EXPECT_EQ(harness.chooser.prompts.size(), 2);
}

TEST_F(MarkdownFilesTest, aFailedWriteIsCountedAndLeavesNothingBehind)
{
    note(QStringLiteral("Small one"));
    // 200,000 characters are twice the limit set below, while the other two notes stay far under
    // it.
    note(QStringLiteral("Too big"), {paragraph(QString(200'000, u'x'))});
    note(QStringLiteral("Small two"));
    harness.chooser.folder = backup();

    // A file size limit makes the one large write fail the way a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the export can count.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Just the soft limit is lowered: a process without privileges can raise that again, but not a
    // lowered hard limit.
    limited.rlim_cur = 100'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    model.noteOps().exportNotesAsMarkdown();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the checks, because they apply to the whole process
    // and would otherwise affect later tests.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(model.toast()->text, "Exported 2 notes · 1 couldn’t be written");
    // Neither a cut-off "Too big.md" nor a temporary file remains, and the note after the failed
    // one was still written.
    EXPECT_EQ(entries(backup()), (QStringList{"Small one.md", "Small two.md"}));
}

TEST_F(MarkdownFilesTest, aNewFileNeverTakesATakenName)
{
    writeFile(files.filePath(QStringLiteral("taken.md")), "keep");
    QString error;
    // A taken name is a result of its own, distinct from a failure, and the file's old content
    // stays.
    EXPECT_EQ(NoteFiles::writeNewFile(files.path(), QStringLiteral("taken.md"), "new", &error),
        NoteFiles::WriteResult::nameTaken);
    EXPECT_EQ(readAll(files.filePath(QStringLiteral("taken.md"))), "keep");
    EXPECT_EQ(NoteFiles::writeNewFile(files.path(), QStringLiteral("free.md"), "new", &error),
        NoteFiles::WriteResult::written);
    EXPECT_EQ(readAll(files.filePath(QStringLiteral("free.md"))), "new");
    EXPECT_EQ(entries(files.path()), (QStringList{"free.md", "taken.md"}));
    // A missing folder is not created; the call fails and fills in the error text.
    EXPECT_EQ(NoteFiles::writeNewFile(files.filePath(QStringLiteral("missing")), QStringLiteral("x.md"), "x", &error),
        NoteFiles::WriteResult::failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(MarkdownFilesTest, aFixtureFolderImportsAsOneUndoableStep)
{
    note(QStringLiteral("Existing"));
    // Clears what creating the note may have recorded, so the undo name checked below comes from
    // the import.
    model.undoManager()->removeAllActions();
    harness.chooser.picked = QStringList{QStringLiteral(DORVANE_FIXTURES "/import")};

    model.noteOps().importNotes();
    EXPECT_EQ(model.toast()->text, "Imported 9 notes");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Import");
    // Ten entries: the nine imported notes and the one that was there before.
    const QMap<QString, QStringList> expected{
        {QStringLiteral("Existing"), {"p:"}},
        {QStringLiteral("Groceries"), {"todo:Milk: :0", "todo:Oat milk:x:1", "p:Buy before Friday"}},
        {QStringLiteral("Trip"), {"p:"}},
        {QStringLiteral("Upper 0123456789ABCDEF0123456789ABCDEF"), {"p:"}},
        {QStringLiteral("Call the bank"), {"p:Call the bank", "p:about the loan"}},
        {QStringLiteral("empty"), {"p:"}},
        {QStringLiteral("Agenda"), {"h2:Agenda", "p:• One", "p:a & b"}},
        {QStringLiteral("Café crème"), {"p:Café crème"}},
        {QStringLiteral("Kept"), {"p:from a hidden folder"}},
        {QStringLiteral("Über"), {"p:Straße"}},
    };
    EXPECT_EQ(importedNotes(), expected);
    for (Note* n : model.notes())
        EXPECT_EQ(n->space(), "Inbox");

    // The toast's button takes back the whole import at once, from ten notes to the one that
    // existed.
    model.toast()->action();
    model.deskChanged();
    EXPECT_EQ(model.notes().size(), 1);
}

TEST_F(MarkdownFilesTest, importReadsOnlyRegularFilesInsideTheChosenFolder)
{
    const QString chosen = files.filePath(QStringLiteral("chosen"));
    writeFile(chosen + QStringLiteral("/inside.md"), "# Inside\n");
    writeFile(files.filePath(QStringLiteral("outside.md")), "# Outside\n");
    // The 6 bytes of "# Big\n" bring this file to exactly 5,000,000, which is still read. The next
    // file is one byte over and is skipped.
    writeFile(chosen + QStringLiteral("/limit.txt"), QByteArray(5'000'000 - 6, 'a').prepend("# Big\n"));
    writeFile(chosen + QStringLiteral("/over.txt"), QByteArray(5'000'001, 'a'));
    const auto link = [&](const QString& target, const QString& name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(chosen + u'/' + name).constData()), 0);
    };
    link(chosen + QStringLiteral("/inside.md"), QStringLiteral("alias.md"));
    link(files.filePath(QStringLiteral("outside.md")), QStringLiteral("escape.md"));
    // A device without an end: reading it until end of file would not finish.
    link(QStringLiteral("/dev/zero"), QStringLiteral("zero.md"));
    link(QStringLiteral("/nonexistent"), QStringLiteral("dangling.md"));
    link(files.path(), QStringLiteral("parent")); // a folder link is not followed
    // Opening a pipe for reading normally blocks until something opens it for writing, so the
    // import has to look at the kind of file before it opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(chosen + QStringLiteral("/pipe.md")).constData(), 0600), 0);

    // The outside file is picked by itself here and is imported, although the link to it from
    // inside the folder is refused.
    harness.chooser.picked = QStringList{chosen, files.filePath(QStringLiteral("outside.md"))};
    model.noteOps().importNotes();
    // Taken: inside, its alias, limit and the picked outside file. Skipped: over, escape, zero,
    // dangling and pipe. The folder link is in neither number.
    EXPECT_EQ(model.toast()->text, "Imported 4 notes · skipped 5");
    QStringList titles;
    for (Note* n : model.notes())
        titles << n->title();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Big", "Inside", "Inside", "Outside"}));
}

// Imported notes list in the files' order: the chosen files as chosen, a folder's in their names'
// order with numbers by value; the prompt names the kinds of file it takes.
TEST_F(MarkdownFilesTest, importListsTheNotesInTheFilesOrder)
{
    const QString chosen = files.filePath(QStringLiteral("chosen"));
    // Each file is titled after its name: its text has no title of its own.
    for (const char* name : {"b.md", "Note 10.md", "a.txt", "Note 2.md", "sub/c.md"})
        writeFile(chosen + u'/' + QLatin1String(name), QByteArray());
    writeFile(files.filePath(QStringLiteral("single.md")), QByteArray());
    harness.chooser.picked = QStringList{files.filePath(QStringLiteral("single.md")), chosen};
    model.noteOps().importNotes();
    EXPECT_EQ(harness.chooser.prompts.last(), "Choose Markdown, text or HTML files, or a folder");
    QStringList titles;
    for (Note* n : model.notes())
        titles << n->title();
    // "single" leads because it was picked first. In the folder, case is ignored, or "Note" would
    // come before "a", and 2 sorts before 10. The file in the subfolder comes last.
    EXPECT_EQ(titles, (QStringList{"single", "a", "b", "Note 2", "Note 10", "c"}));
}

TEST(NoteFilesDecode, readsEachEncodingAsItsOwnText)
{
    const QString cafe = QStringLiteral("Café crème\n");
    // Adds no byte order mark; the table's row with a mark puts it in front by hand.
    const auto utf16 = [](const QString& text, QStringConverter::Encoding encoding) {
        return QByteArray(QStringEncoder(encoding, QStringConverter::Flag::Stateless)(text));
    };
    const QList<std::pair<QByteArray, QString>> table{
        {cafe.toUtf8(), cafe},
        {QByteArray("\xEF\xBB\xBF") + cafe.toUtf8(), cafe},
        {QByteArray("\xFF\xFE") + utf16(cafe, QStringConverter::Utf16LE), cafe},
        {utf16(cafe, QStringConverter::Utf16LE), cafe},
        {utf16(cafe, QStringConverter::Utf16BE), cafe},
        // Even-length Latin-1 is no UTF-16, though it would decode as such.
        {cafe.toLatin1(), cafe},
        {QStringLiteral("Café!\n").toLatin1(), QStringLiteral("Café!\n")},
    };
    // "Café crème" and its newline make 11 Latin-1 bytes, an odd number that UTF-16 cannot have.
    // "Café!" and its newline make 6, so there the length alone does not settle the encoding.
    for (const auto& [bytes, text] : table)
        EXPECT_EQ(NoteFiles::decode(bytes), text) << bytes.toHex().toStdString();
}

TEST_F(MarkdownFilesTest, importTakesTheFirstFiveThousandFiles)
{
    const QString many = files.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    for (int i = 0; i < 6000; ++i)
        writeFile(many + QStringLiteral("/%1.md").arg(i), QByteArray());
    harness.chooser.picked = QStringList{many};
    model.noteOps().importNotes();
    // The 1,000 files beyond the limit are left out without being counted as skipped.
    EXPECT_EQ(model.toast()->text, "Imported 5000 notes");
    EXPECT_EQ(model.notes().size(), 5000);
}

TEST_F(MarkdownFilesTest, anImportThatReadsNothingStillReportsAndRecordsAStep)
{
    // One path does not exist and the other is a device, so both count as skipped.
    harness.chooser.picked = QStringList{files.filePath(QStringLiteral("gone.md")), QStringLiteral("/dev/null")};
    model.noteOps().importNotes();
    EXPECT_EQ(model.toast()->text, "Imported 0 notes · skipped 2");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Import");

    // An empty answer stands for a cancelled dialog. Unlike an import that reads nothing, it
    // records no step; the undo stack is cleared first so that the earlier "Import" does not hide
    // this.
    harness.chooser.picked.reset();
    model.undoManager()->removeAllActions();
    model.noteOps().importNotes();
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(harness.chooser.prompts.last(), "Choose Markdown, text or HTML files, or a folder");
}

} // namespace
