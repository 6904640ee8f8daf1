#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QTextStream>

// `dorvane --intent VERB …`: asks the running app (or the one the bus starts) to act, and prints
// what it answers.
namespace IntentCommand {

inline const QString flag = QStringLiteral("--intent");

// `notDone`: the app is there but could not do it (a sticky it could not store).
enum Exit { ok = 0, notDone = 1, usage = 2, unreachable = 3 };

// `arguments` come after the program's name, starting with the flag. Waits for the answer while
// the event loop runs, so an app in the same process can answer.
// With `in` (a terminal), "new-sticky" without its text asks for it there.
int run(const QStringList& arguments, const QDBusConnection& bus, QTextStream& out, QTextStream& err,
        QTextStream* in = nullptr);

} // namespace IntentCommand
