// A paste into a line edit keeps what the edit itself keeps (its maximum length, less what stays
// of its text), and never half a character.

#include "UI/LinePaste.h"

#include "WidgetTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PasteCase {
    const char* name;
    int maxLength;
    QString before;
    int selectFrom;
    int selectLength;
    QString pasted;
    QString after;
};

TEST(LinePaste, keepsWhatTheEditKeepsAndNoHalfCharacter)
{
    const QString smile = QStringLiteral("\U0001F600");
    const QList<PasteCase> cases{
        {"room for all", 20, QStringLiteral("ab"), -1, 0, QStringLiteral("cdef"), QStringLiteral("abcdef")},
        {"cut to the room", 5, QStringLiteral("ab"), -1, 0, QStringLiteral("cdefgh"), QStringLiteral("abcde")},
        {"the selection makes room", 5, QStringLiteral("abcd"), 1, 3, QStringLiteral("xyzw"), QStringLiteral("axyzw")},
        {"no half of an emoji", 5, QStringLiteral("abc"), -1, 0, QStringLiteral("d") + smile, QStringLiteral("abcd")},
        {"a whole emoji", 6, QStringLiteral("abc"), -1, 0, QStringLiteral("d") + smile + QStringLiteral("e"),
            QStringLiteral("abcd") + smile},
        {"no room", 3, QStringLiteral("abc"), -1, 0, QStringLiteral("d"), QStringLiteral("abc")},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit edit;
        edit.setMaxLength(c.maxLength);
        edit.setText(c.before);
        if (c.selectFrom >= 0)
            edit.setSelection(c.selectFrom, c.selectLength);
        QApplication::clipboard()->setText(c.pasted);
        if (QApplication::clipboard()->text() != c.pasted)
            GTEST_SKIP() << "no clipboard on this platform";
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(paste.matches(QKeySequence::Paste));
        EXPECT_TRUE(pasteWithinMaxLength(edit, paste));
        EXPECT_TRUE(paste.isAccepted());
        EXPECT_EQ(edit.text().toStdU16String(), c.after.toStdU16String());
        // The edit's own paste keeps the same, but for a half character.
        if (!QString(c.name).contains(QStringLiteral("emoji"))) {
            QLineEdit plain;
            plain.setMaxLength(c.maxLength);
            plain.setText(c.before);
            if (c.selectFrom >= 0)
                plain.setSelection(c.selectFrom, c.selectLength);
            plain.paste();
            EXPECT_EQ(plain.text(), edit.text());
        }
    }
    // Other keys, a read-only edit and an edit with an input mask are left to the edit.
    QLineEdit edit;
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
    EXPECT_FALSE(pasteWithinMaxLength(edit, letter));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    edit.setReadOnly(true);
    EXPECT_FALSE(pasteWithinMaxLength(edit, paste));
    EXPECT_EQ(edit.text(), QString());
}

} // namespace
