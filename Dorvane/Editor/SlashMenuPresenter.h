#pragma once

#include <QRect>

class EditorDoc;

// The one "/" menu panel as the editor document drives it. The panel registers itself when it
// is first made; with none registered the menu's state still changes and nothing is shown.
class SlashMenuPresenter {
public:
    virtual ~SlashMenuPresenter() = default;
    // Lists the rows for the current query beside the caret (screen coordinates); a chosen row
    // goes back to the document, which the panel holds weakly.
    virtual void show(EditorDoc& document, const QRect& caret) = 0;
    virtual void hide() = 0;

    static SlashMenuPresenter* shared();
    static void setShared(SlashMenuPresenter* presenter);
};
