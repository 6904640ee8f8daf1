/*
 * Runs a DBusSessionWatch against a private bus and checks which D-Bus signals make a NoteLock
 * close a note that had been opened. One connection owns the logind name, one owns the screen
 * saver name and one owns neither, so a right message from a wrong sender can be tried too. Each
 * table row opens the note, sends one signal, then looks at both the watch's sessionLocking signal
 * and the lock state in the model. Both names are registered before the watch is made; the second
 * test leaves them out, and the watch must then say that it is not available.
 */
#include "FakeOwnerAuth.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "PrivateSessionBus.h"
#include "QtTestApp.h"

#include "DBusSessionWatch.h"
#include "Notes/NoteLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Answers logind's question for the session of a process with one fixed session.
class FakeLogindManager : public QDBusVirtualObject {
public:
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false tells Qt that the call was not handled, and the caller then gets a D-Bus
        // error.
        if (message.member() != QLatin1String("GetSessionByPID"))
            return false;
        // The path has to travel as a QDBusObjectPath, since a plain QString would give the reply
        // the string type instead of the object path type.
        return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
    }
    QString introspect(const QString&) const override { return {}; }
};

// One private bus plays both the system bus (logind) and the session bus (the screen saver).
TEST(SessionRelock, sleepAndTheScreenSaverRelockAnOpenedNote)
{
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    QTemporaryDir folder;
    NotesHarness harness(folder.path());
    FakeOwnerAuth auth;
    NoteLock lock(harness.model, auth);
    harness.model.noteOps().setNoteLock(&lock);
    Note* note = harness.model.noteOps().newNote(QStringLiteral("Plans"), QStringLiteral("Inbox"), {}, false);

    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    QDBusConnection saver = bus.connect(QStringLiteral("saver"));
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    FakeLogindManager manager;
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    DBusSessionWatch watch(app, app);
    EXPECT_TRUE(watch.available());
    lock.watch(watch);
    QSignalSpy locking(&watch, &SessionWatch::sessionLocking);

    // Asks to open the note and then plays the owner confirming it. The result is read from the
    // model, not from the lock.
    const auto open = [&] {
        lock.unlock(note->uuid(), note->title());
        auth.answer(OwnerAuth::Outcome::confirmed);
        return !harness.model.noteOps().isNoteLocked(*note);
    };
    lock.toggle(*note);
    struct Signal {
        QDBusConnection* from;
        QString path, interface, name;
        bool value;
        bool relocks;
    };
    // The first three must leave the note open: sleep ending, a sleep signal from a connection
    // that does not own logind's name, and the saver ending. The saver is tried on two paths.
    const QList<Signal> signals_ = {
        {&logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", false, false},
        {&stranger, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true, false},
        {&saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", false, false},
        {&logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true, true},
        {&saver, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true, true},
        {&saver, "/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true, true},
    };
    for (const Signal& s : signals_) {
        ASSERT_TRUE(open());
        // The spy keeps counting across rows, so each row compares with its own start.
        const qsizetype before = locking.size();
        QDBusMessage message = QDBusMessage::createSignal(s.path, s.interface, s.name);
        message << s.value;
        ASSERT_TRUE(s.from->send(message));
        if (s.relocks) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return locking.size() > before; }, 10000)) << qPrintable(s.name);
            EXPECT_TRUE(harness.model.noteOps().isNoteLocked(*note));
        } else {
            // A round trip on the same path makes sure the signal had its chance to arrive.
            app.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/"),
                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
            // Even a wait of 0 ms processes pending events, so a signal that has arrived is
            // handled before the count is read.
            QTest::qWait(0);
            EXPECT_EQ(locking.size(), before) << qPrintable(s.name) << " " << s.value;
            EXPECT_FALSE(harness.model.noteOps().isNoteLocked(*note));
            // Closes the note by hand, so that the next open() has something to prove.
            lock.relock();
        }
    }

    // The session's Lock counts once the watch has learnt its session, which it asks for without waiting.
    ASSERT_TRUE(open());
    const qsizetype before = locking.size();
    // One Lock sent too early would be lost, so it is sent again after every 100 ms without an
    // answer, for 10 seconds at most.
    const bool relocked = QTest::qWaitFor([&] {
        QDBusMessage message = QDBusMessage::createSignal(FakeLogindManager::sessionPath,
            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
        logind.send(message);
        return QTest::qWaitFor([&] { return locking.size() > before; }, 100);
    }, 10000);
    EXPECT_TRUE(relocked);
    EXPECT_TRUE(harness.model.noteOps().isNoteLocked(*note));
}

TEST(SessionRelock, saysWhenNothingCanBeHeard)
{
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    DBusSessionWatch watch(app, app);
    EXPECT_FALSE(watch.available());
}

} // namespace
