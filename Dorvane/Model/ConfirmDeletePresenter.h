#pragma once

#include <QString>

#include <functional>

// The window of the delete prompt, shown by the shell. At most one is open: the model closes
// the open one before it opens the next.
class ConfirmDeletePresenter {
public:
    struct Content {
        QString title;
        // The caller's sentence with the undo sentence after it, as shown.
        QString detail;
        // Read out when the prompt opens: the title and the caller's sentence.
        QString announcement;
        bool operator==(const Content&) const = default;
    };
    // "Cancel" (or Return) and "Delete", with the state of the "Don’t ask again" checkbox.
    using Answer = std::function<void(bool perform, bool dontAskAgain)>;

    virtual ~ConfirmDeletePresenter() = default;
    // Shows the prompt above every normal window and gives it the key focus. `escape` runs for
    // Escape and for a close by the window manager.
    virtual void open(const Content& content, Answer answer, std::function<void()> escape) = 0;
    // Takes the open prompt off screen and gives the key focus back to the window that had it.
    virtual void close() = 0;
};
