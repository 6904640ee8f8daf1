#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The shorthand reference: the library's cheat-sheet groups, two to a row, each row a clickable
// token with its meaning, and below them a line of clickable example captures. It changes
// nothing itself; a click hands the token or the example to the caller.
class CheatSheetView : public QWidget {
    Q_OBJECT
public:
    CheatSheetView(std::function<void(const QString&)> token, std::function<void(const QString&)> example,
                   QWidget* parent = nullptr);

private:
    std::function<void(const QString&)> m_token;
    std::function<void(const QString&)> m_example;
};
