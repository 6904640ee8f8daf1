#include "PamOwnerAuth.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Outcome = OwnerAuth::Outcome;

bool allZero(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

TEST(SecretBuffer, takesTheBytesAndWipesBothCopies)
{
    QByteArray typed("hunter2");
    const QByteArray shared = typed; // a sharing copy must keep its bytes: only the owner's are wiped
    SecretBuffer secret(typed);
    EXPECT_EQ(typed.size(), 7);
    EXPECT_TRUE(allZero(typed));
    EXPECT_EQ(shared, "hunter2");
    EXPECT_EQ(QByteArray(secret.data(), secret.size()), "hunter2");
    secret.wipe();
    EXPECT_EQ(secret.size(), 7);
    EXPECT_TRUE(secret.isWiped());
}

// The check runs against the system's own PAM stack with a wrong password: it must fail and
// leave no byte of the password behind, whatever the outcome.
TEST(PamOwnerAuth, aCheckWipesThePasswordAndFailsClosed)
{
    ASSERT_FALSE(PamOwnerAuth::currentUserName().isEmpty());
    for (const QByteArray& service : {QByteArrayLiteral("dorvane"), QByteArrayLiteral("dorvane-no-such-service")}) {
        QByteArray typed("not-the-password-\x01\x7f");
        SecretBuffer secret(typed);
        EXPECT_NE(PamOwnerAuth::check(service, secret), Outcome::confirmed);
        EXPECT_TRUE(secret.isWiped()) << service.constData();
        EXPECT_EQ(secret.size(), 19);
    }
    SecretBuffer empty;
    EXPECT_EQ(PamOwnerAuth::check("dorvane", empty), Outcome::declined);
}

TEST(PamOwnerAuth, onePromptAtATimeAndTheTypedBytesAreWiped)
{
    QList<PamOwnerAuth::Answer> answers;
    QStringList reasons;
    PamOwnerAuth auth([&](const QString& reason, PamOwnerAuth::Answer answer) {
        reasons << reason;
        answers << std::move(answer);
    });
    QList<Outcome> outcomes;
    auth.authenticate(QStringLiteral("open \u201CPlans\u201D"), [&](Outcome o) { outcomes << o; });
    auth.authenticate(QStringLiteral("open \u201COther\u201D"), [&](Outcome o) { outcomes << o; });
    EXPECT_EQ(reasons, QStringList{"open \u201CPlans\u201D"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 1; }, 5000));
    EXPECT_EQ(outcomes, QList<Outcome>{Outcome::declined});

    QByteArray typed("wrong-password");
    answers.takeFirst()(&typed);
    EXPECT_TRUE(allZero(typed));
    // The system's check waits a little after a wrong password.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 30000));
    EXPECT_NE(outcomes.last(), Outcome::confirmed);

    // Cancelling declines; the next request prompts again.
    auth.authenticate(QStringLiteral("r"), [&](Outcome o) { outcomes << o; });
    ASSERT_EQ(answers.size(), 1);
    answers.takeFirst()(nullptr);
    EXPECT_EQ(outcomes.last(), Outcome::declined);
    EXPECT_EQ(reasons.size(), 2);
}

QDialog* shownPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ownerPasswordPrompt") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

TEST(PasswordDialog, showsTheReasonAndHandsOverTheTypedPasswordOrNothing)
{
    const PamOwnerAuth::PasswordPrompt prompt = passwordDialogPrompt();
    std::optional<QByteArray> received;
    bool answered = false;
    const auto answer = [&](QByteArray* typed) {
        answered = true;
        received = typed ? std::optional<QByteArray>(QByteArray(typed->constData(), typed->size())) : std::nullopt;
    };

    prompt(QStringLiteral("open \u201C<b>Plans</b>\u201D"), answer);
    QDialog* dialog = shownPrompt();
    ASSERT_TRUE(dialog);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Dorvane wants to open \u201C<b>Plans</b>\u201D.");
    EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("s"));
    field->insert(QStringLiteral("\u00E9cret"));
    saveGrab(dialog->grab(), QStringLiteral("owner-password-prompt"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(answered);
    EXPECT_EQ(received, QByteArray("s\xC3\xA9" "cret"));
    EXPECT_TRUE(field->text().isEmpty());

    answered = false;
    prompt(QStringLiteral("r"), answer);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownPrompt() != nullptr; }, 5000));
    shownPrompt()->reject();
    EXPECT_TRUE(answered);
    EXPECT_EQ(received, std::nullopt);
}

} // namespace
