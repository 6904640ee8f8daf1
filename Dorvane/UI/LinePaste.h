#pragma once

class QKeyEvent;
class QLineEdit;
class QString;

// A paste into a line edit that keeps what the edit itself would keep, inserted in one go. Qt's
// line edit copies a pasted text once for every character it keeps when the text is longer than the
// room left under the edit's maximum length: a pasted page took seconds.

// `text` cut to the room the edit has left once its selection goes (never between the two halves
// of a character).
QString withinMaxLength(const QLineEdit& edit, const QString& text);

// Takes the paste keys of an editable edit without an input mask: the clipboard's text, cut as
// above, goes in at the caret in place of the selection. True when it took the event.
bool pasteWithinMaxLength(QLineEdit& edit, QKeyEvent& event);
