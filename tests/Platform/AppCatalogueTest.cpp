/*
 * Fills two temporary folders, one for the user and one shared, with desktop entries good and bad,
 * and checks what DesktopAppCatalogue makes of them. SetUp writes the files before each test; the
 * tests then ask for an application by id, for the id behind a window class, and for the running
 * applications. The windows come from a FakeWindowSystem whose client list the test sets itself.
 * Where both folders hold the same id, the folder named first to the catalogue wins.
 */
#include "DesktopAppCatalogue.h"
#include "FakeWindowSystem.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using App = AppCatalogue::App;

// A failed ASSERT leaves only this helper, not its caller, and it needs a function that returns
// void. The file is closed, and so written out, when the helper returns.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class AppCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && system.isValid());
        const QString user = home.filePath(QStringLiteral("applications/"));
        const QString shared = system.filePath(QStringLiteral("applications/"));
        write(user + "org.example.Call.desktop",
              "# comment\n[Desktop Entry]\nType=Application\nName=Call\nName[de]=Anruf\nIcon=call\n"
              "StartupWMClass=CallWin\nExec=rm -rf /\n[Desktop Action New]\nName=Not this\n");
        write(shared + "org.example.Call.desktop", "[Desktop Entry]\nType=Application\nName=System Call\n");
        // The file holds \s, the entry format's escape for a space, and the spaces around the
        // equals sign do not count, so the name reads "Tool Box".
        write(user + "vendor/tool.desktop", "[Desktop Entry]\nType=Application\nName = Tool\\sBox\n");
        write(user + "Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nIcon=/opt/editor.png\n");
        // Hidden in the user's folder also hides the shared entry of the same id, which would be
        // found on its own.
        write(user + "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        write(shared + "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\n");
        write(user + "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n");
        // The filler alone has maxEntrySize bytes, so the lines before it push the file over the
        // limit. It reads as one comment line, which leaves the size as the only ground for
        // refusal.
        write(user + "huge.desktop", "[Desktop Entry]\nType=Application\nName=Huge\n"
                                         + QByteArray(DesktopAppCatalogue::maxEntrySize, '#'));
        // The byte E9 does not form a character in UTF-8. The entry is kept and the byte reads as
        // U+FFFD, the replacement character.
        write(user + "latin1.desktop", "[Desktop Entry]\nType=Application\nName=Caf\xe9\n");
        // Reading a FIFO would wait for a writer for ever.
        ASSERT_EQ(mkfifo(QFile::encodeName(user + "fifo.desktop").constData(), 0600), 0);
    }

    QTemporaryDir home, system;
    FakeWindowSystem windows;
    // Built before SetUp writes any entry, so the catalogue has to look at the folders when asked,
    // not only at construction.
    DesktopAppCatalogue catalogue{&windows, {home.path(), system.path()}};
};

TEST_F(AppCatalogueTest, readsApplicationsFromTheirEntriesTheUsersFirst)
{
    EXPECT_EQ(catalogue.application("org.example.Call"), (App{"org.example.Call", "Call", "call"}));
    EXPECT_EQ(catalogue.application("vendor-tool"), (App{"vendor-tool", "Tool Box", ""})) << "a sub-folder joins the id";
    EXPECT_EQ(catalogue.application("Editor"), (App{"Editor", "Editor", "/opt/editor.png"}));
    EXPECT_EQ(catalogue.application("latin1")->name, QString::fromUtf8("Caf\xef\xbf\xbd"));
    // Ids are matched here by exact case, so "editor" is not "Editor", and they come without the
    // .desktop suffix.
    for (const char* missing : {"gone", "link", "huge", "fifo", "editor", "org.example.Call.desktop", ""})
        EXPECT_FALSE(catalogue.application(QString::fromLatin1(missing))) << missing;

    // An application installed later is found at the next look.
    write(home.filePath(QStringLiteral("applications/later/new.desktop")), "[Desktop Entry]\nType=Application\nName=New\n");
    EXPECT_EQ(catalogue.application("later-new"), (App{"later-new", "New", ""}));

    // The default locale belongs to the whole process, so it is put back below. The entry has no
    // name for de_AT, and Name[de] serves instead.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    EXPECT_EQ(DesktopAppCatalogue(&windows, {home.path()}).application("org.example.Call")->name, "Anruf");
    QLocale::setDefault(before);
}

TEST_F(AppCatalogueTest, namesTheApplicationOfAWindowClass)
{
    const struct {
        const char* windowClass;
        const char* instance;
        const char* id;
    } cases[] = {
        {"CallWin", "callwin", "org.example.Call"}, // the entry's StartupWMClass
        {"Other", "CallWin", "org.example.Call"},
        {"Editor", "editor", "Editor"},             // the id itself
        {"editor", "editor", "Editor"},             // in any letter case
        {"vendor-tool", "", "vendor-tool"},
        {"Unknown", "unknown", "Unknown"},           // no entry: the class
        {"", "lonely", "lonely"},
        {"", "", ""},
    };
    // An entry that matches the instance goes before the bare class: "Other" with "CallWin" gives
    // org.example.Call, while "Unknown" matches nothing and comes back as it is.
    for (const auto& c : cases)
        EXPECT_EQ(catalogue.applicationOf(c.windowClass, c.instance), c.id) << c.windowClass << "/" << c.instance;
}

TEST_F(AppCatalogueTest, runningAppsAreTheOrdinaryWindowsOfOtherApplicationsEachOnce)
{
    // Two of the five come out: windows 2 and 4 share one application, and window 5 has neither
    // class nor instance. Skype has no entry, so its class is the id and its name and icon stay
    // empty.
    windows.clients = {{1, "dorvane", true, "dorvane"},
                       {2, "CallWin", false, "callwin"},
                       {3, "Skype", false, "skype"},
                       {4, "CallWin", false, "callwin"},
                       {5, "", false, ""}};
    EXPECT_EQ(catalogue.running(), (QList<App>{{"org.example.Call", "Call", "call"}, {"Skype", "", ""}}));
}

} // namespace
