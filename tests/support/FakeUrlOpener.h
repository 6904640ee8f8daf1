#pragma once

#include "UrlOpener.h"

#include <QList>

// Records every link it is asked to open; opening succeeds unless the test says otherwise.
class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    bool succeeds = true;

    bool open(const QUrl& url) override
    {
        opened << url;
        return succeeds;
    }
};
