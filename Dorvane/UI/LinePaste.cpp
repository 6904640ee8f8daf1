/*
 * Cuts a pasted text to size first, so the edit has nothing left to trim.
 */
#include "UI/LinePaste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

QString withinMaxLength(const QLineEdit& edit, const QString& text)
{
    // With a maximum of 10 and 3 of 8 characters selected, 5 stay and 5 fit.
    const qsizetype kept = edit.text().size() - edit.selectedText().size();
    qsizetype room = std::max<qsizetype>(0, edit.maxLength() - kept);
    if (text.size() <= room)
        return text;
    if (room > 0 && text.at(room - 1).isHighSurrogate())
        --room;
    return text.left(room);
}

bool pasteWithinMaxLength(QLineEdit& edit, QKeyEvent& event)
{
    if (!event.matches(QKeySequence::Paste) || edit.isReadOnly() || !edit.inputMask().isEmpty())
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // An empty clipboard still replaces a selection, which deletes it.
    if (!text.isEmpty() || edit.hasSelectedText())
        edit.insert(withinMaxLength(edit, text));
    event.accept();
    return true;
}
