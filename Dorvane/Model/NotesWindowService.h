#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What note operations ask of the notes window and its shared state. The model skips a
// call when the service is not set.
class NotesWindowService {
public:
    virtual ~NotesWindowService() = default;
    // Creates the window on first use, brings it to the front and activates the app.
    virtual void show() = 0;
    // The folder path the notes list is filtered to; none for every other filter.
    virtual std::optional<QString> folderFilter() const = 0;
    // Asks the editor to focus this note's title field when it opens it.
    virtual void focusTitleFor(const QUuid& noteID) = 0;
};
