#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

// A QApplication for widget tests, made before the first test and gone after the last.
class WidgetTestApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "dorvane-tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

inline ::testing::Environment* const widgetTestApp = ::testing::AddGlobalTestEnvironment(new WidgetTestApp);

// Saves a grab as a PNG for a look: into $DORVANE_GRAB_DIR, else grabs/ under the working directory
// (the build tree when CTest runs the test). Returns the file's path.
inline QString saveGrab(const QPixmap& pixmap, const QString& name)
{
    const QString folder = qEnvironmentVariableIsSet("DORVANE_GRAB_DIR") ? qEnvironmentVariable("DORVANE_GRAB_DIR")
                                                                         : QDir::current().filePath(QStringLiteral("grabs"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    pixmap.save(path);
    return path;
}
