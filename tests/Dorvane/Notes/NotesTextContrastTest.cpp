// Every text of the notes window reads: 4.5:1 against what is behind it, placeholders 3:1, in the
// app's light and dark, under GNOME's dark style and under a dark KDE colour scheme, measured in a
// grab of the window.
#include "NotesWindowHarness.h"
#include "TestTime.h"
#include "TextContrast.h"
#include "WidgetTestApp.h"

#include "Notes/NoteListView.h"
#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// What Qt 6.4's KDE theme makes of a dark scheme (Breeze Dark): the scheme's roles over Qt's light
// default, whose placeholder it leaves as it is.
QPalette kdeDark()
{
    QPalette palette = QGuiApplication::palette();
    const QColor ink(0xFC, 0xFC, 0xFC);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(0x20, 0x23, 0x26));
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Base, QColor(0x14, 0x16, 0x18));
        palette.setColor(group, QPalette::AlternateBase, QColor(0x1D, 0x1F, 0x22));
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Button, QColor(0x29, 0x2C, 0x30));
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
        palette.setColor(group, QPalette::HighlightedText, ink);
        // Left from the light default: black at half strength.
        palette.setColor(group, QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    }
    return palette;
}

struct Look {
    const char* name;
    std::function<void()> apply;
};

class NotesTextContrastTest : public ::testing::Test {
protected:
    void TearDown() override { Theme::applyAppearance(Prefs::Appearance::system); }

    QTemporaryDir folder;
    Calendar cal = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(cal)};
    NotesWindowHarness harness{folder.path()};
};

TEST_F(NotesTextContrastTest, everyTextAndPlaceholderReadsInEveryLook)
{
    harness.note(QStringLiteral("Plan the trip"), QStringLiteral("Personal"), TestTime::at(cal, 2026, 3, 10));
    harness.controller.show();
    QWidget& window = *harness.controller.window();
    window.resize(1000, 640);
    const Look looks[] = {
        {"light", [] { Theme::applyAppearance(Prefs::Appearance::light); }},
        {"dark", [] { Theme::applyAppearance(Prefs::Appearance::dark); }},
        {"gnome-dark", [] { Theme::applyAppearance(Prefs::Appearance::system, ColorScheme::Preference::dark); }},
        {"kde-dark", [] {
             // The desktop's palette as Qt's KDE theme hands it over, then what "System" makes of it.
             const QPalette desktop = kdeDark();
             QApplication::setPalette(Theme::legiblePlaceholders(desktop).value_or(desktop).resolve(desktop));
         }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        look.apply();
        QApplication::processEvents();
        QImage shot(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        shot.fill(Qt::transparent);
        window.render(&shot);
        saveGrab(QPixmap::fromImage(shot), QStringLiteral("notes-contrast-%1").arg(QLatin1String(look.name)));
        int measured = 0;
        const auto check = [&](QWidget* widget, const QRect& box, double least, const QString& what) {
            const QRect inWindow(widget->mapTo(&window, box.topLeft()) * 2, box.size() * 2);
            const TextContrast::Measure m = TextContrast::measure(shot, inWindow);
            ++measured;
            EXPECT_GE(m.ratio, least) << what.toStdString() << ": " << m.ink.name().toStdString() << " on "
                                      << m.background.name().toStdString();
        };
        for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
            if (!field->isVisibleTo(&window))
                continue;
            const bool placeholder = field->text().isEmpty();
            if (placeholder && field->placeholderText().isEmpty())
                continue;
            check(field, field->rect(), placeholder ? 3.0 : 4.5,
                placeholder ? QStringLiteral("placeholder \"%1\"").arg(field->placeholderText()) : field->text());
        }
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&window) && !label->text().isEmpty())
                check(label, label->contentsRect(), 4.5, label->text());
        }
        EXPECT_GE(measured, 2);
        // The note list's search field, which read 1.3:1 under KDE and 2.3:1 in dark.
        QLineEdit* search = window.findChild<NoteListView*>()->searchField();
        ASSERT_TRUE(search && search->isVisibleTo(&window));
    }
}

} // namespace
