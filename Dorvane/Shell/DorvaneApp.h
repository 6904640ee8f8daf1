#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct LaunchOptions;

// The program entry: one running copy per user, the application object, the delegate and the
// event loop.
namespace DorvaneApp {

// Runs the app, or hands this launch's links to the copy that already runs; the exit code.
int run(int argc, char** argv);

// What a second launch tells the running copy: each link as "url" and the link on the next line,
// or "reopen" when it has none. A login-item launch tells nothing.
QList<QByteArray> forwardMessages(const LaunchOptions& options);

// The line a second launch prints when the running copy turned one of its links down.
QString refusal(const LaunchOptions& options);
// The line a second launch prints when the running copy did not take what it sent (busy, or no
// answer in time): nothing was opened.
QString notTaken(const LaunchOptions& options);

} // namespace DorvaneApp
