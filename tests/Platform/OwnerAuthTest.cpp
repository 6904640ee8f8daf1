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

// What the account's password field, or `passwd -S` for one's own account, says about proving it.
TEST(PamOwnerAuth, anAccountWithALockedOrAbsentPasswordCannotBeProved)
{
    using Password = PamOwnerAuth::AccountPassword;
    struct Case {
        std::optional<QByteArray> shadow;
        std::optional<QByteArray> status;
        Password expected;
    };
    const QList<Case> cases{
        {QByteArray("$"), std::nullopt, Password::usable},
        {QByteArray("!"), std::nullopt, Password::locked},
        {QByteArray("*"), std::nullopt, Password::locked},
        {QByteArray(""), std::nullopt, Password::none},
        // The field wins over the status where both are known.
        {QByteArray("$"), QByteArray("root L 2025-05-20 0 99999 7 -1"), Password::usable},
        {std::nullopt, QByteArray("kiosk L 2025-05-20 0 99999 7 -1"), Password::locked},
        {std::nullopt, QByteArray("kiosk NP 2025-05-20 0 99999 7 -1"), Password::none},
        {std::nullopt, QByteArray("anna P 2025-05-20 0 99999 7 -1\n"), Password::usable},
        // Nothing readable (an account kept elsewhere): PAM decides.
        {std::nullopt, std::nullopt, Password::unknown},
        {std::nullopt, QByteArray("garbage"), Password::unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PamOwnerAuth::accountPassword(c.shadow, c.status), c.expected)
            << c.shadow.value_or("-").constData() << " / " << c.status.value_or("-").constData();

    // An account that cannot be proved is not even prompted for.
    int prompts = 0;
    PamOwnerAuth auth([&](const QString&, PamOwnerAuth::Answer) {
        ++prompts;
        return PamOwnerAuth::PromptControl{};
    });
    auth.setAccountCheck([] { return false; });
    EXPECT_FALSE(auth.canAuthenticate());
    std::optional<Outcome> outcome;
    auth.authenticate(QStringLiteral("r"), [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(outcome, Outcome::unavailable);
    EXPECT_EQ(prompts, 0);
}

TEST(PamOwnerAuth, onePromptAtATimeAWrongPasswordAsksAgainAndTheTypedBytesAreWiped)
{
    QList<PamOwnerAuth::Answer> answers;
    QStringList reasons;
    int retries = 0;
    int closes = 0;
    PamOwnerAuth auth([&](const QString& reason, PamOwnerAuth::Answer answer) {
        reasons << reason;
        answers << std::move(answer);
        return PamOwnerAuth::PromptControl{[&] { ++retries; }, [&] { ++closes; }};
    });
    auth.setAccountCheck([] { return true; });
    QList<Outcome> outcomes;
    auth.authenticate(QStringLiteral("open \u201CPlans\u201D"), [&](Outcome o) { outcomes << o; });
    auth.authenticate(QStringLiteral("open \u201COther\u201D"), [&](Outcome o) { outcomes << o; });
    EXPECT_EQ(reasons, QStringList{"open \u201CPlans\u201D"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 1; }, 5000));
    EXPECT_EQ(outcomes, QList<Outcome>{Outcome::declined});

    // A wrong password leaves the request open and the prompt says so; the person may try again.
    QByteArray typed("wrong-password");
    answers.first()(&typed);
    EXPECT_TRUE(allZero(typed));
    // The system's check waits a little after a wrong password.
    ASSERT_TRUE(QTest::qWaitFor([&] { return retries == 1; }, 30000));
    EXPECT_EQ(outcomes.size(), 1);
    EXPECT_EQ(closes, 0);

    // Cancelling declines; the next request prompts again.
    answers.takeFirst()(nullptr);
    EXPECT_EQ(outcomes.last(), Outcome::declined);
    EXPECT_EQ(outcomes.size(), 2);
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

TEST(PasswordDialog, showsTheReasonSaysWhenThePasswordWasWrongAndClosesWhenTold)
{
    const PamOwnerAuth::PasswordPrompt prompt = passwordDialogPrompt();
    QList<std::optional<QByteArray>> received;
    const auto answer = [&](QByteArray* typed) {
        received << (typed ? std::optional<QByteArray>(QByteArray(typed->constData(), typed->size())) : std::nullopt);
    };

    PamOwnerAuth::PromptControl control = prompt(QStringLiteral("open \u201C<b>Plans</b>\u201D"), answer);
    QDialog* dialog = shownPrompt();
    ASSERT_TRUE(dialog);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Dorvane wants to open \u201C<b>Plans</b>\u201D.");
    EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);
    auto* hint = dialog->findChild<QLabel*>(QStringLiteral("hint"));
    ASSERT_TRUE(hint);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::keyClicks(field, QStringLiteral("s"));
    field->insert(QStringLiteral("\u00E9cret"));
    saveGrab(dialog->grab(), QStringLiteral("owner-password-prompt"));
    ok->click();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QByteArray("s\xC3\xA9" "cret"));
    EXPECT_TRUE(field->text().isEmpty());
    // The prompt stays open while the password is checked.
    EXPECT_EQ(shownPrompt(), dialog);
    EXPECT_FALSE(field->isEnabled());

    // Wrong: it says so and asks again.
    control.retry();
    EXPECT_EQ(shownPrompt(), dialog);
    EXPECT_EQ(hint->text(), "Wrong password. Try again.");
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    saveGrab(dialog->grab(), QStringLiteral("owner-password-prompt-wrong"));
    QTest::keyClicks(field, QStringLiteral("right"));
    ok->click();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.last(), QByteArray("right"));
    // Right: the auth closes it, and nothing more is answered.
    control.close();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownPrompt() == nullptr; }, 5000));
    EXPECT_EQ(received.size(), 2);

    // Cancelling answers nothing typed.
    prompt(QStringLiteral("r"), answer);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownPrompt() != nullptr; }, 5000));
    shownPrompt()->reject();
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.last(), std::nullopt);
}

} // namespace
