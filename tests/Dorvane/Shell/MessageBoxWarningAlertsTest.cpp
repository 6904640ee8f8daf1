/*
 * Puts up a warning box four times, answers it a different way each time, and checks the index
 * run() gives back. Because run() does not return until the box is answered, a timer queued
 * beforehand inspects and answers it from the event loop that runs meanwhile.
 */
#include "Shell/MessageBoxWarningAlerts.h"

#include "WidgetTestApp.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The box is made inside run(), which hands out no pointer, so it is looked up among the visible
// top-level widgets.
QMessageBox* showingBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Matches the exact text: an ampersand added for a mnemonic would give null.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

struct AnswerCase {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    // Index into the alert's buttons: 0 is Restore, 1 is Cancel. Escape and closing count as
    // Cancel.
    std::optional<qsizetype> result;
};

TEST(MessageBoxWarningAlerts, showsTheAlertAndReportsTheButton)
{
    const WarningAlert alert{QStringLiteral("Restore the sample stickies and notes?"),
        QStringLiteral("This deletes everything you’ve created in Dorvane on this computer."),
        {QStringLiteral("Restore"), QStringLiteral("Cancel")}};
    const AnswerCase cases[] = {
        {"restore", [](QMessageBox& box) { buttonTitled(box, QStringLiteral("Restore"))->click(); }, 0},
        {"cancel", [](QMessageBox& box) { buttonTitled(box, QStringLiteral("Cancel"))->click(); }, 1},
        {"escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 1},
        {"closed", [](QMessageBox& box) { box.close(); }, 1},
    };
    for (const AnswerCase& c : cases) {
        // Stays false if the timer found no box, so an unseen alert cannot pass.
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = showingBox();
            ASSERT_NE(box, nullptr) << c.name;
            checked = true;
            EXPECT_EQ(box->text(), alert.message);
            EXPECT_EQ(box->informativeText(), alert.informativeText);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Restore"));
            c.answer(*box);
        });
        MessageBoxWarningAlerts alerts;
        EXPECT_EQ(alerts.run(alert), c.result) << c.name;
        EXPECT_TRUE(checked) << c.name;
    }
}

} // namespace
