#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered on the event loop,
// so the quit sequence runs on the main thread like every other quit. A process still there
// `graceSeconds` after the first of them (its loop held up by long work) ends by that signal.
class UnixSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned defaultGraceSeconds = 30;
    explicit UnixSignals(QObject* parent = nullptr, unsigned graceSeconds = defaultGraceSeconds);
    ~UnixSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readPending();
    QSocketNotifier* m_notifier = nullptr;
};
