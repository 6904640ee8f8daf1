#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Note;

// What the notes window lists: a folder and its subfolders, a tag, or one of the fixed lists.
struct NotesFilter {
    enum class Kind : int { space, tag, all, inbox, today, desk, canvas };
    Kind kind = Kind::all;
    // The folder path of `space`, the tag name of `tag`; empty for the others.
    QString text;

    static NotesFilter space(const QString& path) { return {Kind::space, path}; }
    static NotesFilter tag(const QString& name) { return {Kind::tag, name}; }
    static NotesFilter all() { return {}; }
    static NotesFilter inbox() { return {Kind::inbox, {}}; }
    static NotesFilter today() { return {Kind::today, {}}; }
    static NotesFilter desk() { return {Kind::desk, {}}; }
    static NotesFilter canvas() { return {Kind::canvas, {}}; }

    // The folder path of a `space` filter; none for every other case.
    std::optional<QString> folder() const;

    // Whether the note belongs in the list. A note whose content the lock hides never shows
    // under a tag or Today, which would tell what its text holds; `onDesk`: pinned or shown by
    // a linked sticky.
    bool selects(const Note& note, bool hidden, bool onDesk) const;

    bool operator==(const NotesFilter&) const = default;
};

size_t qHash(const NotesFilter& filter, size_t seed = 0);

// The notes window's shared state and the one-shot requests model code makes of its views.
// Every setter stores an equal value silently; `focus` always announces a new tick. The app's
// one instance is the model's (`AppModel::editorOps().ui()`). Main thread only.
class NotesUI : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const NotesFilter& filter() const { return m_filter; }
    void setFilter(const NotesFilter& filter);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool show);

    const std::optional<QUuid>& focusBlock() const { return m_focusBlock; }
    void setFocusBlock(const std::optional<QUuid>& block);
    // UTF-16 offset into the block's text; none is the end of the text.
    const std::optional<int>& focusCaret() const { return m_focusCaret; }
    void setFocusCaret(const std::optional<int>& caret);
    int focusTick() const { return m_focusTick; }
    // A request a reader applies once per tick, so asking twice for the same place still moves there.
    void focus(const std::optional<QUuid>& block, const std::optional<int>& caret);

    const std::optional<QUuid>& focusTitleFor() const { return m_focusTitleFor; }
    void setFocusTitleFor(const std::optional<QUuid>& note);

    const std::optional<QUuid>& slashBlock() const { return m_slashBlock; }
    void setSlashBlock(const std::optional<QUuid>& block);
    const QString& slashQuery() const { return m_slashQuery; }
    void setSlashQuery(const QString& query);
    int slashIndex() const { return m_slashIndex; }
    void setSlashIndex(int index);

Q_SIGNALS:
    void filterChanged();
    void searchChanged();
    void showHistoryChanged();
    void focusBlockChanged();
    void focusCaretChanged();
    void focusTickChanged();
    void focusTitleForChanged();
    void slashBlockChanged();
    void slashQueryChanged();
    void slashIndexChanged();

private:
    NotesFilter m_filter;
    QString m_search;
    bool m_showHistory = false;
    std::optional<QUuid> m_focusBlock;
    std::optional<int> m_focusCaret;
    int m_focusTick = 0;
    std::optional<QUuid> m_focusTitleFor;
    std::optional<QUuid> m_slashBlock;
    QString m_slashQuery;
    int m_slashIndex = 0;
};
