#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The notes window's shared state that the editor's operations write and its views watch:
// where the keyboard goes next, and the "/" menu. Main thread only.
class NotesUI : public QObject {
    Q_OBJECT
public:
    // A block and an optional caret (UTF-16 offset); no caret means the end of the block's text.
    struct FocusRequest {
        QUuid block;
        std::optional<int> caret;
        bool operator==(const FocusRequest&) const = default;
    };

    using QObject::QObject;

    // Every request bumps the tick, also one equal to the last: a view takes each tick once.
    void focus(const QUuid& block, std::optional<int> caret)
    {
        m_focus = FocusRequest{block, caret};
        ++m_focusTick;
        Q_EMIT focusRequested();
    }
    const std::optional<FocusRequest>& focusRequest() const { return m_focus; }
    quint64 focusTick() const { return m_focusTick; }

    // The block whose menu is open; none while it is closed.
    const std::optional<QUuid>& slashBlock() const { return m_slashBlock; }
    const QString& slashQuery() const { return m_slashQuery; }
    int slashIndex() const { return m_slashIndex; }

    void setSlashBlock(const std::optional<QUuid>& block)
    {
        if (block == m_slashBlock)
            return;
        m_slashBlock = block;
        Q_EMIT slashChanged();
    }
    // Setting the query always takes the highlight back to the first row.
    void setSlashQuery(const QString& query)
    {
        if (query == m_slashQuery && m_slashIndex == 0)
            return;
        m_slashQuery = query;
        m_slashIndex = 0;
        Q_EMIT slashChanged();
    }
    void setSlashIndex(int index)
    {
        if (index == m_slashIndex)
            return;
        m_slashIndex = index;
        Q_EMIT slashChanged();
    }

Q_SIGNALS:
    void focusRequested();
    void slashChanged();

private:
    std::optional<FocusRequest> m_focus;
    quint64 m_focusTick = 0;
    std::optional<QUuid> m_slashBlock;
    QString m_slashQuery;
    int m_slashIndex = 0;
};
