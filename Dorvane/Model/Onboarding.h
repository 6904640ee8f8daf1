#pragma once

#include "Model/OnboardingService.h"

#include "Screens.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppModel;
class Sticky;

// The "Get started" checklist of a first start: a lemon list sticky of six things to try, each
// ticked by the operation that teaches it. The sticky is remembered by its id in the settings until
// every step is done; after that, or once the sticky is gone, ticks do nothing.
class Onboarding : public OnboardingService {
public:
    enum Step : int {
        quickCapture = 0,
        makePad = 1,
        pinNote = 2,
        setReminder = 3,
        shorthand = 4,
        openApp = 5,
    };
    static constexpr int stepCount = 6;

    static inline const QString stickyKey = QStringLiteral("onboardingSticky");
    static inline const QString onboardedKey = QStringLiteral("onboarded");
    static inline const QString title = QStringLiteral("Get started");
    static inline const QString doneMessage = QStringLiteral("You're all set — peel it off?");
    static inline const QString peelOffTitle = QStringLiteral("Peel Off");

    // `hotKeyText` gives the display text of a global hot key by name, empty when it has none.
    Onboarding(AppModel& model, std::function<QString(const QString& name)> hotKeyText);

    // The item text of a step, the capture step naming the capture hot key as it is now.
    QString stepText(int step) const;
    QStringList stepTexts() const;

    // Makes the checklist sticky near the top right of `screen` (placed like any new sticky without
    // one), remembers it, saves it and then marks onboarding as done. Creation cannot be undone.
    // A remembered sticky that exists (an earlier start ended before the mark) is kept instead.
    Sticky* start(const std::optional<Screens::Screen>& screen);
    // Ticks one step on the remembered sticky; the last open step offers to peel it off.
    void tick(int step) override;

    // The remembered sticky, while it exists.
    Sticky* sticky() const;

private:
    AppModel& m_model;
    std::function<QString(const QString&)> m_hotKeyText;
};
