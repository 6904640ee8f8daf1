// The pieces of a to-do row: the ink check's colours and reach, the struck-through text of a done
// row that is not being edited, and the keys a row's text hands to its owner.

#include "UI/InkCheck.h"
#include "UI/RowTextField.h"
#include "UI/TodoRow.h"

#include "UI/AccessibilityOptions.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TodoRowTest : public ::testing::Test {
protected:
    TodoRowTest() { AccessibilityOptions::shared().setReduceMotion(true); }
    ~TodoRowTest() override { AccessibilityOptions::shared().setReduceMotion(false); }
};

int brightness(const QColor& color)
{
    return qGray(color.rgb());
}

// The widget alone on a transparent image, without a window's background.
QImage drawn(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(TodoRowTest, theCheckIsDrawnInTheStickysInkAndPaper)
{
    // Dark paper and light ink on graphite, the other way round on lemon.
    struct Case {
        PaperColor color;
        bool lightDisc;
    };
    for (const Case c : {Case{PaperColor::graphite, true}, Case{PaperColor::lemon, false}}) {
        InkCheck check(c.color);
        check.setPalette(Theme::palette(false));
        check.setOn(true);
        const QImage done = drawn(check);
        const QPointF middle = InkCheck::centre();
        const QColor disc = done.pixelColor(int(middle.x()) - 4, int(middle.y()) - 5); // off the mark
        EXPECT_EQ(brightness(disc) > 128, c.lightDisc) << rawValue(c.color).toStdString();
        EXPECT_EQ(disc.rgb(), inkColor(c.color).light.rgb());

        check.setOn(false);
        const QImage open = drawn(check);
        const QColor ring = open.pixelColor(int(middle.x()), int(InkCheck::hitMargin));
        EXPECT_GT(ring.alpha(), 0);
        EXPECT_LT(ring.alpha(), 140) << "the open ring is at 45 %";
        EXPECT_EQ(open.pixelColor(middle.toPoint()).alpha(), 0) << "nothing inside an open ring";
    }
}

TEST_F(TodoRowTest, aClickUpToFourPointsOutsideTheCircleHitsIt)
{
    InkCheck check(PaperColor::mint);
    check.show();
    QSignalSpy clicks(&check, &QAbstractButton::clicked);
    const QPoint middle = InkCheck::centre().toPoint();
    const int reach = int(InkCheck::diameter / 2 + InkCheck::hitMargin);
    QTest::mouseClick(&check, Qt::LeftButton, {}, middle + QPoint(reach - 1, 0));
    QTest::mouseClick(&check, Qt::LeftButton, {}, middle - QPoint(0, reach - 1));
    EXPECT_EQ(clicks.count(), 2);
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(1, 1)); // the square's corner
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(TodoRowTest, aDoneRowIsStruckThroughOnlyWhileItIsNotEdited)
{
    QWidget window;
    auto* stack = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* row = new TodoRow(PaperColor::lemon, &window);
    stack->addWidget(other);
    stack->addWidget(row);
    window.resize(260, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    row->field()->setText(QStringLiteral("Water the plants"));
    const QColor ink = inkColor(PaperColor::lemon).light;

    const auto textAlpha = [&] { return row->field()->palette().color(QPalette::Text).alphaF(); };
    EXPECT_FALSE(row->field()->struck()) << "an open row never strikes, focused or not";
    EXPECT_NEAR(textAlpha(), 1.0, 0.01);

    row->setDone(true);
    EXPECT_TRUE(row->check()->on());
    EXPECT_TRUE(row->field()->struck());
    EXPECT_NEAR(textAlpha(), 0.5 * StrikeWhenDone::fieldOpacity, 0.002) << "the field fades almost away";
    const QImage struck = row->grab().toImage();
    saveGrab(row->grab(), QStringLiteral("todo-row-done"));

    // Clicking on the struck text puts the caret in the field below it.
    QTest::mouseClick(row->field()->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    ASSERT_TRUE(row->field()->hasFocus());
    EXPECT_FALSE(row->field()->struck());
    EXPECT_NEAR(textAlpha(), 0.5, 0.01) << "a done row's text is at half";
    EXPECT_NE(row->grab().toImage(), struck);

    other->setFocus();
    EXPECT_TRUE(row->field()->struck()) << "leaving strikes it again";
    EXPECT_EQ(row->field()->palette().color(QPalette::Text).rgb(), ink.rgb());
}

TEST_F(TodoRowTest, theRowsKeysGoToItsOwner)
{
    QWidget window;
    auto* stack = new QVBoxLayout(&window);
    auto* row = new TodoRow(PaperColor::sky, &window);
    auto* next = new QLineEdit(&window);
    stack->addWidget(row);
    stack->addWidget(next);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RowTextField* field = row->field();
    field->setFocus();
    QSignalSpy submitted(field, &RowTextField::submitted);
    QSignalSpy indents(field, &RowTextField::indentRequested);
    QSignalSpy edits(field, &RowTextField::edited);

    QTest::keyClicks(field, QStringLiteral("Pack"));
    EXPECT_EQ(edits.count(), 4);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(submitted.count(), 1);
    ASSERT_EQ(indents.count(), 2);
    EXPECT_EQ(indents[0][0].toInt(), 1);
    EXPECT_EQ(indents[1][0].toInt(), -1);
    EXPECT_TRUE(field->hasFocus()) << "Tab keeps the keyboard in the row";
    EXPECT_EQ(field->text(), QStringLiteral("Pack")) << "no line break, no tab character";

    // Pasted lines join into one; setting the text from the store is no edit.
    QApplication::clipboard()->setText(QStringLiteral(" socks\nshoes"));
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("Pack socks shoes"));
    const qsizetype before = edits.count();
    field->setText(QStringLiteral("Pack"));
    EXPECT_EQ(edits.count(), before);
}

TEST_F(TodoRowTest, theRowIndentsAndGrowsWithItsText)
{
    TodoRow row(PaperColor::lilac);
    row.resize(200, row.heightForWidth(200));
    const int oneLine = row.heightForWidth(200);
    EXPECT_FALSE(TodoRow::ruleX(0));
    EXPECT_EQ(TodoRow::ruleX(2), TodoRow::leadingSlack + 40 - 11.0);
    row.setIndent(2);
    EXPECT_EQ(row.field()->x(), TodoRow::leadingSlack + 40 + 15 + 8);
    row.field()->setText(QStringLiteral("A long line of text that has to wrap onto more than one line here"));
    EXPECT_GT(row.heightForWidth(200), oneLine);
    row.setProgress(QStringLiteral("1/3"));
    EXPECT_TRUE(row.progressLabel()->isVisibleTo(&row));
    EXPECT_EQ(TodoRow::checkLabel(false, QStringLiteral("Milk")), QStringLiteral("Mark done: Milk"));
    EXPECT_EQ(TodoRow::checkLabel(true, QStringLiteral("Milk")), QStringLiteral("Mark not done: Milk"));
}

// A field asked its height at another width answers what a layout at that width gives, without
// laying out again the text it shows: a long pasted line would be laid out twice per width asked.
TEST_F(TodoRowTest, aHeightAtAnotherWidthIsExactAndLeavesTheShownTextAlone)
{
    const QStringList texts = {QString(),
        QStringLiteral("Milk"),
        QStringLiteral("A long line of text that has to wrap onto more than one line here"),
        QStringLiteral("supercalifragilisticexpialidocious then words \u4e2d\u6587\u5b57 and \U0001F600\U0001F600 tail"),
        QStringLiteral("iiiiiiii llll WWWWW mmm     spaces    at the end    ")};
    QWidget window;
    auto* asked = new RowTextField(&window);
    auto* measured = new RowTextField(&window);
    window.resize(700, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    asked->setGeometry(0, 0, 250, 100);
    for (const QString& text : texts) {
        asked->setText(text);
        measured->setText(text);
        QTextDocument* shown = asked->document();
        ASSERT_EQ(shown->textWidth(), 250);
        const QSizeF shownSize = shown->size();
        QSignalSpy updates(shown->documentLayout(), &QAbstractTextDocumentLayout::update);
        QSignalSpy sizes(shown->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged);
        for (int width = 16; width <= 520; width += 3) {
            measured->setGeometry(0, 120, width, 100);
            ASSERT_EQ(measured->document()->textWidth(), width);
            EXPECT_EQ(asked->heightFor(width), measured->heightFor(width)) << text.toStdString() << " at " << width;
        }
        EXPECT_EQ(updates.count(), 0) << text.toStdString();
        EXPECT_EQ(sizes.count(), 0) << text.toStdString();
        EXPECT_EQ(shown->textWidth(), 250);
        EXPECT_EQ(shown->size(), shownSize);
    }
}

// A list asks every row's height again at each change in it, at widths other than the one the row
// shows at too; the answer follows the row's text and font all the same.
TEST_F(TodoRowTest, aRowsTextHeightFollowsItsTextAndFontAtEveryWidth)
{
    const QString longText = QStringLiteral("A long line of text that has to wrap onto more than one line here");
    const auto fresh = [](const QString& text, const QFont& font, int width) {
        RowTextField field;
        field.resize(300, 20);
        field.setFont(font);
        field.setText(text);
        return field.heightFor(width);
    };
    // Resized after its text while not shown: the field lays its text out again for its own width
    // when first asked, and that answer must not stick.
    RowTextField field;
    field.setText(longText);
    field.resize(300, 20);
    const QFont font = field.font();
    field.heightFor(60);
    for (int width : {60, 120}) {
        const int wrapped = fresh(longText, font, width);
        EXPECT_EQ(field.heightFor(width), wrapped) << width;
        EXPECT_EQ(field.heightFor(width), wrapped) << width;
        field.setText(QStringLiteral("Milk"));
        EXPECT_LT(field.heightFor(width), wrapped) << width;
        field.setText(longText);
        EXPECT_EQ(field.heightFor(width), wrapped) << width;
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * 2);
        field.setFont(larger);
        EXPECT_EQ(field.heightFor(width), fresh(longText, larger, width)) << width;
        field.setFont(font);
        EXPECT_EQ(field.heightFor(width), wrapped) << width;
    }
}

} // namespace
