#pragma once

#include <QBoxLayout>
#include <QWidget>

// Puts the row at this place of the stack. A row already there is left alone, so a field being
// typed in keeps the keyboard; one that moves is shown again.
inline void placeRow(QBoxLayout& stack, int index, QWidget* row)
{
    const QLayoutItem* at = stack.itemAt(index);
    if (at && at->widget() == row)
        return;
    stack.removeWidget(row);
    stack.insertWidget(index, row);
    row->show();
}
