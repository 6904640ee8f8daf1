/*
 * Checks how DesktopEntry::registerScheme adds the program's handler to an existing mimeapps.list.
 * Each case writes a list with given bytes and permissions to a new folder, registers, and
 * compares the result, the error text, the bytes and the permissions. Where the call succeeded it
 * is made again, and the bytes must not change.
 */
#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The user's list keeps every byte it had (encoding, line ends, mode); only the handler's line
// comes in, ending as the file's lines do. A list that cannot take it is left alone, and why is said.
TEST(DesktopEntry, theHandlerLineJoinsTheUsersListAsItIs)
{
    // Has no line end of its own; each case adds the one its list uses.
    const QByteArray ours = "x-scheme-handler/dorvane=dorvane.desktop";
    const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // With a [Default Applications] group present, the line goes straight under its header, before
    // the user's entries. Without one, a blank line, the header and the line are added at the end,
    // after first ending a last line that had no end.
    const struct {
        const char* name;
        // A QByteArray made from a plain literal stops at the first NUL, so the UTF-16 case gives
        // its length, 10 bytes: the two-byte mark and four characters of two bytes.
        QByteArray before;
        QFile::Permissions permissions;
        QByteArray after;
        // A null reason stands for success, which includes a list that already names a handler for
        // the scheme. That one stays byte for byte as it was, so being read-only does not matter.
        const char* leftBecause; // nullptr: the line is added
    } cases[] = {
        {"Latin-1", "[Added Associations]\ntext/plain=caf\xe9.desktop;\n", writable,
         "[Added Associations]\ntext/plain=caf\xe9.desktop;\n\n[Default Applications]\n" + ours + "\n", nullptr},
        {"Latin-1 in the group", "[Default Applications]\n# Jos\xe9's choices\ntext/html=firefox.desktop\n", writable,
         "[Default Applications]\n" + ours + "\n# Jos\xe9's choices\ntext/html=firefox.desktop\n", nullptr},
        {"CRLF", "[Default Applications]\r\ntext/html=firefox.desktop\r\n", writable,
         "[Default Applications]\r\n" + ours + "\r\ntext/html=firefox.desktop\r\n", nullptr},
        {"CRLF without the group", "[Added Associations]\r\ntext/html=firefox.desktop;\r\n", writable,
         "[Added Associations]\r\ntext/html=firefox.desktop;\r\n\r\n[Default Applications]\r\n" + ours + "\r\n", nullptr},
        {"CRLF without a last line end", "[Added Associations]\r\ntext/html=firefox.desktop;", writable,
         "[Added Associations]\r\ntext/html=firefox.desktop;\r\n\r\n[Default Applications]\r\n" + ours + "\r\n", nullptr},
        {"the group header last", "[Default Applications]", writable, "[Default Applications]\n" + ours + "\n", nullptr},
        {"a byte order mark", "\xEF\xBB\xBF[Default Applications]\ntext/html=firefox.desktop\n", writable,
         "\xEF\xBB\xBF[Default Applications]\n" + ours + "\ntext/html=firefox.desktop\n", nullptr},
        {"the user's handler in CRLF", "[Default Applications]\r\nx-scheme-handler/dorvane=other.desktop\r\n", readOnly,
         "[Default Applications]\r\nx-scheme-handler/dorvane=other.desktop\r\n", nullptr},
        {"read-only", "[Default Applications]\ntext/html=firefox.desktop\n", readOnly,
         "[Default Applications]\ntext/html=firefox.desktop\n", "read-only"},
        {"UTF-16", QByteArray("\xFF\xFE[\0D\0]\0\n\0", 10), writable, QByteArray("\xFF\xFE[\0D\0]\0\n\0", 10),
         "does not read as text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QFile list(folder.filePath(QStringLiteral("mimeapps.list")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(c.before);
        list.close();
        // Set only after the content is written and the file closed, since a read-only list could
        // not be opened for writing.
        ASSERT_TRUE(list.setPermissions(c.permissions));
        QString error;
        const bool written = DesktopEntry::registerScheme(folder.path(), &error);
        if (c.leftBecause) {
            EXPECT_FALSE(written);
            // The message has to give both the reason and the outcome, that the list was left as
            // it is.
            EXPECT_TRUE(error.contains(QLatin1String(c.leftBecause)) && error.contains(QLatin1String("left as it is")))
                << error.toStdString();
        } else {
            EXPECT_TRUE(written) << error.toStdString();
        }
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(list.readAll(), c.after);
        list.close();
        // The owner's, group's and others' bits; the user's follow the owner's here.
        EXPECT_EQ(QFileInfo(list.fileName()).permissions() & ~QFile::Permissions(0x0700), c.permissions);
        // Once only.
        if (!c.leftBecause) {
            // The second call finds the line added by the first, or the user's own handler, and
            // must report success without adding another.
            EXPECT_TRUE(DesktopEntry::registerScheme(folder.path(), &error));
            ASSERT_TRUE(list.open(QIODevice::ReadOnly));
            EXPECT_EQ(list.readAll(), c.after);
        }
    }
}

} // namespace
