#include "PixelCount.h"
#include "NotePageFixture.h"

#include "Editor/NotePageHeader.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

class NotePageHeaderFocusTest : public NotePageFixture {};

// The header's buttons are Tab stops, in the order they show, and each one marks itself while it
// has the keyboard, light and dark (the pin button on its accent capsule with a white ring inside).
TEST_F(NotePageHeaderFocusTest, theHeaderButtonsTakeTabAndShowAMark)
{
    openPage({paragraph(QStringLiteral("a"))});
    NotePageHeader& header = *page->header();
    const QList<QAbstractButton*> buttons = header.findChildren<QAbstractButton*>();
    QStringList names;
    for (QAbstractButton* button : buttons) {
        if (button->isVisibleTo(&header) && (button->focusPolicy() & Qt::TabFocus))
            names << button->accessibleName();
    }
    EXPECT_EQ(names, (QStringList{"Add a checklist", "Add a table database", "Add a drawing", "Pin to Desktop",
                         "More actions", "Share"}));
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const Theme::Appearance look = dark ? Theme::Appearance::dark : Theme::Appearance::light;
        const QColor accent = Theme::accent().resolve(look);
        for (QAbstractButton* button : buttons) {
            if (!button->isVisibleTo(&header))
                continue;
            page->setFocus(Qt::OtherFocusReason);
            settle();
            const QRect area = QRect(button->mapTo(&header, QPoint()), button->size());
            const QImage before = header.grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(button->hasFocus()) << button->accessibleName().toStdString();
            const QImage after = header.grab().toImage();
            const bool pin = button == header.pinButton();
            // On the accent capsule the mark is the white ring.
            const QColor mark = pin ? QColor(Qt::white) : accent;
            EXPECT_GT(pixelsNear(after, area, mark), pixelsNear(before, area, mark) + 20)
                << button->accessibleName().toStdString() << (dark ? " dark" : " light");
        }
        header.pinButton()->setFocus(Qt::TabFocusReason);
        settle();
        saveGrab(header.grab(), dark ? QStringLiteral("page-header-focus-dark") : QStringLiteral("page-header-focus-light"));
    }
}

// The notes window at its smallest (760) leaves its page 316 wide beside the sidebar at its
// narrowest and the list: every header button still shows whole, side by side; the pin button keeps
// its symbol.
TEST_F(NotePageHeaderFocusTest, onANarrowPageEveryHeaderButtonShowsWhole)
{
    openPage({paragraph(QStringLiteral("a"))});
    NotePageHeader& header = *page->header();
    for (const int width : {316}) {
        header.resize(width, header.height());
        settle();
        QList<QRect> shown;
        for (QAbstractButton* button : header.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&header))
                continue;
            const QRect area(button->mapTo(&header, QPoint()), button->size());
            EXPECT_TRUE(header.rect().contains(area)) << button->accessibleName().toStdString() << " at " << width;
            EXPECT_GE(area.width(), 28) << button->accessibleName().toStdString() << " at " << width;
            for (const QRect& other : std::as_const(shown))
                EXPECT_FALSE(area.intersects(other)) << button->accessibleName().toStdString() << " at " << width;
            shown << area;
        }
    }
}

// Between the narrowest page and a wide one, the pin button keeps its words only while the
// breadcrumb shows the folder and the start of the note's title beside it ("Work ›" alone is no
// breadcrumb).
TEST_F(NotePageHeaderFocusTest, thePinButtonsTitleGivesWayBeforeTheNotesTitle)
{
    openPage({paragraph(QStringLiteral("a"))});
    NotePageHeader& header = *page->header();
    QWidget* crumb = nullptr;
    for (QWidget* child : header.findChildren<QWidget*>()) {
        if (child->accessibleName() == header.breadcrumbAccessibleName())
            crumb = child;
    }
    ASSERT_TRUE(crumb);
    const QFontMetrics metrics(Theme::systemFont(12));
    const QString title = note->title();
    ASSERT_LE(title.size(), 24);
    const QString folder = header.breadcrumbText().section(QStringLiteral(" › "), 0, 0);
    const int wholeTitle = 7 + 5 + metrics.horizontalAdvance(folder) + 5 + 9 + 5 + metrics.horizontalAdvance(title);
    QAbstractButton* pin = header.pinButton();
    bool sawWords = false;
    bool sawSymbol = false;
    for (int width = 316; width <= 900; width += 8) {
        page->resize(width, page->height());
        settle();
        ASSERT_LE(header.width(), width);
        const bool words = pin->width() > 60;
        sawWords = sawWords || words;
        sawSymbol = sawSymbol || !words;
        if (words) {
            EXPECT_GE(crumb->width(), wholeTitle) << "at " << width;
        }
    }
    EXPECT_TRUE(sawWords);
    EXPECT_TRUE(sawSymbol);
}

} // namespace
