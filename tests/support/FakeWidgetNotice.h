#pragma once

#include "WidgetNotice.h"

#include <QList>
#include <QTimer>

// An in-process stand-in for the session bus: a post reaches every fake with the same name,
// its poster included, on a later turn of the event loop, as a bus signal would.
class FakeWidgetNotice : public WidgetNotice {
public:
    explicit FakeWidgetNotice(QString name, QObject* parent = nullptr)
        : WidgetNotice(std::move(name), parent)
    {
        all().append(this);
    }
    ~FakeWidgetNotice() override { all().removeOne(this); }

    bool available() const override { return true; }

    void post() override
    {
        ++posts;
        for (FakeWidgetNotice* listener : all()) {
            if (listener->name() == name())
                QTimer::singleShot(0, listener, [listener] { Q_EMIT listener->received(); });
        }
    }

    int posts = 0;

private:
    static QList<FakeWidgetNotice*>& all()
    {
        static QList<FakeWidgetNotice*> fakes;
        return fakes;
    }
};
