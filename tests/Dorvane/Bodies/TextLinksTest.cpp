// Web and e-mail addresses in a text sticky: which are links, how they are drawn without being
// stored, and a click that opens one.

#include "Bodies/RichTextView.h"
#include "Bodies/TextLinks.h"
#include "FakeModelServices.h"
#include "FakeUrlOpener.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

struct FindCase {
    const char* text;
    QList<const char*> links; // each as "<found text>=<url>"
};

const FindCase kFindCases[] = {
    {"see https://example.com/a?b=1.", {"https://example.com/a?b=1=https://example.com/a?b=1"}},
    {"(http://example.com/x_(y)) and www.example.org, ok", {"http://example.com/x_(y)=http://example.com/x_(y)",
                                                             "www.example.org=https://www.example.org"}},
    {"write to ana@example.com!", {"ana@example.com=mailto:ana@example.com"}},
    {"mailto:bo@example.net", {"mailto:bo@example.net=mailto:bo@example.net"}},
    {"HTTPS://EXAMPLE.COM", {"HTTPS://EXAMPLE.COM=https://example.com"}},
    // Other schemes and lookalikes stay text.
    {"ftp://example.com file:///etc/passwd javascript:alert(1) xhttps://a.b", {}},
    {"https:// and http://", {}},
    {"a@b is no address; 3.5 kg", {}},
};

TEST(TextLinks, findsOnlyWebAndMailAddresses)
{
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QStringList found;
        for (const TextLinks::Link& link : TextLinks::find(text))
            found << text.mid(link.start, link.length) + QLatin1Char('=') + link.url.toString();
        QStringList expected;
        for (const char* link : c.links)
            expected << QString::fromUtf8(link);
        EXPECT_EQ(found, expected);
    }
}

TEST(TextLinks, aViewDrawsLinksWithoutStoringThemAndAClickOpensOne)
{
    FakeUrlOpener opener;
    TextLinks::setOpener(&opener);
    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar()};
    RichTextView view(harness.model);
    view.resize(300, 120);
    view.show();
    view.setPlainText(QStringLiteral("Notes https://example.com/doc tomorrow"));
    const QString before = view.document()->toHtml();
    EXPECT_FALSE(before.contains(QStringLiteral("underline")));

    // Drawn as a link: the layout underlines the address alone.
    const QTextBlock block = view.document()->firstBlock();
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats.first().start, 6);
    EXPECT_EQ(formats.first().length, 23);
    EXPECT_TRUE(formats.first().format.fontUnderline());

    // Typing keeps finding them; nothing of it is stored in the document.
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" ana@example.com"));
    EXPECT_EQ(view.document()->firstBlock().layout()->formats().size(), 2);
    EXPECT_FALSE(view.document()->toHtml().contains(QStringLiteral("underline")));

    // A click on the address opens it; a click on plain text opens nothing.
    const auto pointAt = [&](int position) {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return view.cursorRect(cursor).center() + QPoint(3, 0);
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 1000));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/doc"))});
    TextLinks::setOpener(nullptr);
}

} // namespace
