#pragma once

#include <QObject>

class QAbstractItemView;

// Whether a list may pick a row by the letters typed into it: only while the user put the keyboard
// there (a click, Tab, a key moving through the rows), not when it fell there because the control
// that had it was hidden. The list's `keyboardSearch` asks it.
class TypeAhead : public QObject {
    Q_OBJECT
public:
    explicit TypeAhead(QAbstractItemView* view);

    bool allowed() const { return m_allowed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    bool m_allowed = false;
};
