#pragma once

#include "Screens.h"

// A screen list set by the test; the main screen is the one at `mainIndex`, none when it is out of range.
class FakeScreens : public Screens {
public:
    QList<Screen> list;
    qsizetype mainIndex = 0;

    FakeScreens() = default;
    explicit FakeScreens(QList<Screen> screens, qsizetype main = 0) : list(std::move(screens)), mainIndex(main) {}

    QList<Screen> screens() const override { return list; }
    std::optional<Screen> mainScreen() const override
    {
        if (mainIndex < 0 || mainIndex >= list.size())
            return std::nullopt;
        return list.at(mainIndex);
    }

    void set(QList<Screen> screens, qsizetype main = 0)
    {
        list = std::move(screens);
        mainIndex = main;
        Q_EMIT changed();
    }
};
