#pragma once

// The first-run checklist: operations tick off the steps they teach.
class OnboardingService {
public:
    virtual ~OnboardingService() = default;
    // 1: drop one sticky on another to make a pad; 2: pin a note to the desktop; 3: set a reminder;
    // 4: type shorthand.
    virtual void tick(int step) = 0;
};
