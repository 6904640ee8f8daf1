#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AppModel;

// One open question before a deletion. The process keeps at most one, in `current`; the
// prompt's window answers through callbacks that hold it weakly.
class ConfirmDeletePrompt : public std::enable_shared_from_this<ConfirmDeletePrompt> {
public:
    // Shows the prompt through the model's presenter (none: it waits without a window).
    static std::shared_ptr<ConfirmDeletePrompt> open(AppModel& model, const QString& title, const QString& detail,
        std::function<void()> cancel, std::function<void()> perform);

    // The open prompt, or null.
    static std::shared_ptr<ConfirmDeletePrompt>& current();

    // Only the first close counts: it applies the checkbox, takes the window away, empties
    // `current` and runs `perform` or `cancel`.
    void close(bool perform, bool dontAskAgain);

    bool done() const { return m_done; }
    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }

    // The sentence shown after every detail.
    static QString undoSentence();

private:
    ConfirmDeletePrompt(AppModel& model, const QString& title, const QString& detail, std::function<void()> cancel,
        std::function<void()> perform);

    QPointer<AppModel> m_model;
    QString m_title;
    QString m_detail;
    std::function<void()> m_perform;
    std::function<void()> m_cancel;
    bool m_done = false;
};

// Deletions are asked about unless the user turned the prompt off, or in a unit-test run: the
// test environment variable set and no "-uiTesting" among the arguments.
bool isUnitTestRun(const QStringList& arguments, bool hasTestConfigurationVariable);
// The same for this process, decided on first use.
bool isUnitTestRun();
