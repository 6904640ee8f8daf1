#pragma once

#include <QUrl>

// Hands a link to the user's browser or the application registered for it. The caller decides
// which links may be opened; the opener opens whatever it is given.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop found nothing to open it with.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's own handler for the link's scheme (xdg-open and its kin, through Qt).
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
