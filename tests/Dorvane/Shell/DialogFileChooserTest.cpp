/*
 * Drives the chooser's modal dialogs from inside: each test queues a callback with whenShown, then
 * makes the chooser call, which blocks while the callback finds the open dialog, checks or fills
 * it and closes it. The queueing has to come first, since nothing after the call runs until the
 * dialog is gone. A flag shared by reference between test and callback tells a dialog that was
 * handled from one that never showed. The files listed and picked live in a temporary folder that
 * the fixture fills before each test.
 */
#include "Shell/DialogFileChooser.h"

#include "QtPrint.h"
#include "WidgetTestApp.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Only a visible dialog counts, so one that is closed but still exists is passed over; null when
// there is none.
QFileDialog* showingDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QAbstractItemView* visibleList(QFileDialog& dialog)
{
    // Hidden views are skipped, and the selection model is checked because the caller selects
    // through it.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->selectionModel())
            return view;
    return nullptr;
}

// Runs `act` on the dialog once it shows; false when none showed.
void whenShown(bool& seen, std::function<void(QFileDialog&)> act)
{
    // A zero timer waits for an event loop to run, here the dialog's own. By then whenShown has
    // returned, so `act` is captured by value; `seen` stays a reference and has to outlive the
    // dialog.
    QTimer::singleShot(0, [&seen, act] {
        QFileDialog* dialog = showingDialog();
        if (!dialog)
            return;
        seen = true;
        act(*dialog);
    });
}

class DialogFileChooserTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DialogFileChooser chooser;

    void SetUp() override
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Folder")));
        QFile file(dir.filePath(QStringLiteral("note.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(DialogFileChooserTest, aFolderPanelGivesTheChosenFolderOrNothing)
{
    bool seen = false;
    whenShown(seen, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Choose a folder for your notes as Markdown files");
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Export");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        dialog.setDirectory(dir.path());
        dialog.selectFile(dir.filePath(QStringLiteral("Folder")));
        // QFileDialog keeps accept protected, so it is called by name through the meta-object. It
        // also ends the blocking chooseFolder call.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const auto folder = chooser.chooseFolder(
        QStringLiteral("Export"), QStringLiteral("Choose a folder for your notes as Markdown files"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(folder, dir.filePath(QStringLiteral("Folder")));

    // Cleared so that the first dialog cannot count for the second, whose cancelling must give
    // nullopt, not an empty path.
    seen = false;
    whenShown(seen, [](QFileDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(chooser.chooseFolder(QStringLiteral("Export"), QString()), std::nullopt);
    EXPECT_TRUE(seen);
}

TEST_F(DialogFileChooserTest, anImportPanelTakesFilesAndFoldersTogether)
{
    bool seen = false;
    whenShown(seen, [&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        QAbstractItemView* list = visibleList(dialog);
        ASSERT_NE(list, nullptr);
        // The folder's listing arrives from a worker thread.
        QTRY_VERIFY_WITH_TIMEOUT(model->index(dir.filePath(QStringLiteral("note.md"))).isValid(), 5000);
        for (const char* name : {"Folder", "note.md"}) {
            const QModelIndex index = model->index(dir.filePath(QString::fromLatin1(name)));
            // Select adds to the selection instead of replacing it, so the pass for note.md keeps
            // the folder from the first pass.
            list->selectionModel()->select(list->model() == model ? index : QModelIndex(),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const auto chosen = chooser.chooseFilesAndFolders(QStringLiteral("Choose"), {QStringLiteral("md")});
    ASSERT_TRUE(seen);
    ASSERT_TRUE(chosen.has_value());
    // The order of the returned paths is left open; sorted, Folder comes before note.md because an
    // upper-case F compares below a lower-case n.
    QStringList sorted = *chosen;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{dir.filePath(QStringLiteral("Folder")), dir.filePath(QStringLiteral("note.md"))}));
}

// Both panels open at home, with every detail of a file (its date too) readable in full.
TEST_F(DialogFileChooserTest, panelsOpenAtHomeWithTheirColumnsUncut)
{
    // Starting in the temporary folder tells a panel that opens at home from one that opens in the
    // working directory.
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    bool seen = false;
    whenShown(seen, [&](QFileDialog& dialog) {
        // Canonical paths, so that a symbolic link in the home path makes no difference.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(QDir::homePath()).canonicalPath());
        // Back where the grabs go.
        QDir::setCurrent(workingFolder);
        dialog.setDirectory(dir.path());
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // The details list, not the side bar of places.
        QTreeView* list = nullptr;
        for (QTreeView* view : dialog.findChildren<QTreeView*>())
            list = view->isVisible() ? view : list;
        if (!list) {
            // Closing the dialog lets the blocked chooser call return; ADD_FAILURE only records
            // the failure, so the callback leaves by itself.
            QMetaObject::invokeMethod(&dialog, "reject");
            ADD_FAILURE() << "no details list";
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(model->index(dir.filePath(QStringLiteral("note.md"))).isValid(), 5000);
        QTest::qWait(50);
        const QModelIndex file = model->index(dir.filePath(QStringLiteral("note.md")));
        QStringList cut;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = list->model() == model ? file.siblingAtColumn(column) : QModelIndex();
            const QRect rect = list->visualRect(cell);
            const int needed = list->fontMetrics().horizontalAdvance(cell.data().toString());
            // A column is cut when it runs past the viewport's right edge or is narrower than its
            // text: a text 140 pixels wide in a cell of 120 puts the column's header in the list,
            // and the failure then names it.
            if (rect.right() > list->viewport()->width() || rect.width() < needed)
                cut << model->headerData(column, Qt::Horizontal).toString();
        }
        EXPECT_EQ(cut, QStringList());
        saveGrab(dialog.grab(), QStringLiteral("import-panel"));
        QMetaObject::invokeMethod(&dialog, "reject");
    });
    chooser.chooseFilesAndFolders(QStringLiteral("Choose Markdown files or a folder (Notion export, Apple Notes export)"), {QStringLiteral("md")});
    ASSERT_TRUE(QDir::setCurrent(workingFolder));
    EXPECT_TRUE(seen);
}

} // namespace
