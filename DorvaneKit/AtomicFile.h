#pragma once

#include <QByteArray>
#include <QString>

// The one way the app writes a file it must not lose: the bytes go to a temporary file beside
// the target, which is written, synced and checked at every step before it takes the
// target's name, and the folder is synced after. When anything fails the temporary file is
// removed, the old file stays as it was, and the caller hears why.
namespace AtomicFile {

enum class Mode {
    replace,   // the target is replaced when it exists
    createNew, // an existing target is never replaced
};

enum class Result {
    written,
    nameTaken, // createNew only: something already has the name; nothing was written
    failed,
};

// Writes `bytes` to `path`; the folder must exist. A new file gets the mode the user's umask
// allows (with `ownerOnly`, 0600); a replaced regular file keeps its mode, plus the owner's read and write bits. The temporary file is hidden and its name
// never ends like the target's. `error` (when given) says why on failure.
Result write(const QString& path, const QByteArray& bytes, Mode mode, QString* error = nullptr, bool ownerOnly = false);

// Replaces (or creates) `path`; true when the new bytes are on disk under that name.
inline bool replace(const QString& path, const QByteArray& bytes, QString* error = nullptr)
{
    return write(path, bytes, Mode::replace, error) == Result::written;
}

// As `replace`, for a file that is its user's alone: made 0600 when new.
inline bool replacePrivate(const QString& path, const QByteArray& bytes, QString* error = nullptr)
{
    return write(path, bytes, Mode::replace, error, true) == Result::written;
}

} // namespace AtomicFile
