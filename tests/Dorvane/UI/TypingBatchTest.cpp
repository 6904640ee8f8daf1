// Keys typed together into a very long text go in as one edit, in the order typed, before anything
// else reaches the app, and before it quits.

#include "UI/RowTextField.h"
#include "UI/TypingBatch.h"

#include "WidgetTestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kLong = QString(TypingBatch::defaultFromCharacters, u'x');

// A field holding `text`, shown with the keyboard and the caret at the end.
struct Field {
    explicit Field(const QString& text)
    {
        field.resize(300, 200);
        field.setText(text);
        field.show();
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QTextCursor end = field.textCursor();
        end.movePosition(QTextCursor::End);
        field.setTextCursor(end);
        QObject::connect(field.document(), &QTextDocument::contentsChange, [this] { ++edits; });
    }
    RowTextField field;
    int edits = 0;
};

// Posted, as keys read from the display wait in the queue together.
void postKeys(QWidget& to, const QString& keys)
{
    for (const QChar key : keys) {
        const int code = key == u' ' ? int(Qt::Key_Space) : int(key.toUpper().unicode());
        QCoreApplication::postEvent(&to, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(key)));
        QCoreApplication::postEvent(&to, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, QString(key)));
    }
}

TEST(TypingBatch, keysQueuedTogetherGoIntoALongTextAsOneEditInOrder)
{
    Field held(kLong);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.field.hasFocus(); }, 5000));
    held.edits = 0;
    postKeys(held.field, QStringLiteral("hello world 42"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.field.text().size() == kLong.size() + 14; }, 5000));
    EXPECT_EQ(held.field.text(), kLong + QStringLiteral("hello world 42"));
    EXPECT_EQ(held.edits, 1);
    EXPECT_EQ(held.field.textCursor().position(), kLong.size() + 14);
}

// Whatever comes between keys lands after the text typed before it.
TEST(TypingBatch, whatComesBetweenKeysFindsTheTextTypedBeforeIt)
{
    struct Case {
        const char* name;
        QString text;
        std::function<void(RowTextField&)> between;
        QString expected;
        int edits;
    };
    const QList<Case> cases{
        {"Backspace", kLong,
            [](RowTextField& field) {
                QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")));
            },
            kLong + QStringLiteral("acd"), 3},
        {"Ctrl+Home", kLong,
            [](RowTextField& field) {
                QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier));
            },
            QStringLiteral("cd") + kLong + QStringLiteral("ab"), 2},
        {"a short text takes each key at once", QStringLiteral("short"),
            [](RowTextField& field) {
                QCoreApplication::postEvent(&field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")));
            },
            QStringLiteral("shortacd"), 5},
    };
    for (const Case& c : cases) {
        Field held(c.text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.field.hasFocus(); }, 5000)) << c.name;
        held.edits = 0;
        postKeys(held.field, QStringLiteral("ab"));
        c.between(held.field);
        postKeys(held.field, QStringLiteral("cd"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return held.field.text() == c.expected; }, 5000))
            << c.name << ": " << held.field.text().right(8).toStdString() << " … " << held.field.text().left(4).toStdString();
        EXPECT_EQ(held.edits, c.edits) << c.name;
    }
}

// Keys taken but not yet in when the app quits are in the text before it saves.
TEST(TypingBatch, keysWaitingAtTheQuitGoInFirst)
{
    Field held(kLong);
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.field.hasFocus(); }, 5000));
    for (const QChar key : QStringLiteral("tide")) {
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(&held.field, &press);
    }
    ASSERT_EQ(held.field.text(), kLong) << "the keys went in one by one";
    TypingBatch::flushAll();
    EXPECT_EQ(held.field.text(), kLong + QStringLiteral("tide"));
}

} // namespace
