#pragma once

#include "Model/Onboarding.h"
#include "Shell/LaunchServices.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class FloatingPanel;
class HotKeys;
class Screens;
class WidgetChrome;

// The shortcuts card's content: "Try these" over the first nine shortcuts of the help window,
// each with its first key cap as assigned when the card is built (said to act "in Dorvane" when it
// is one of the app's own keys), and a way into the help window.
class ShortcutsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowCount = 9;
    static inline const QString unassigned = QStringLiteral("set in Settings");
    // After a key that acts only while a Dorvane window has the keyboard.
    static inline const QString inDorvane = QStringLiteral("in Dorvane");

    ShortcutsCard(const HotKeys* hotKeys, std::function<void()> close, std::function<void()> showHelp,
                  QWidget* parent = nullptr);

    // Each row's title and what its right side shows.
    QList<std::pair<QString, QString>> shownRows() const { return m_rows; }
    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* helpButton() const { return m_help; }

private:
    QList<std::pair<QString, QString>> m_rows;
    QAbstractButton* m_close = nullptr;
    QAbstractButton* m_help = nullptr;
};

// Greets a new user: the "Get started" checklist at the first start, and the shortcuts card on
// the desktop at every start until the user hides it.
class OnboardingController : public QObject, public OnboardingLauncher {
    Q_OBJECT
public:
    static constexpr int cardWidth = 268;
    // The card's first height, before it fits its content.
    static constexpr int cardHeight = 300;
    // The card's top, below the top of the screen's visible frame: 24 under the checklist.
    static constexpr int cardTop = 300;
    static constexpr int cardRightOffset = 320;
    // Between the checklist's bottom and the card's top, or between the card and the checklist
    // beside it.
    static constexpr int cardGap = 24;
    // The card's top below the visible frame's top when it stands beside the checklist.
    static constexpr int cardTopBeside = 8;

    struct Services {
        Screens* screens = nullptr;
        const HotKeys* hotKeys = nullptr;
        std::function<void()> showHelp;
        // The main screen's area in global coordinates; the platform's when empty.
        std::function<QRectF()> primaryGeometry;
    };

    OnboardingController(AppModel& model, Services services, QObject* parent = nullptr);
    ~OnboardingController() override;

    Onboarding& checklist() { return m_onboarding; }

    // Makes the checklist sticky and shows the card when "showHints" is on.
    void start() override;
    // Brings the card to the front, making it on first use; nothing without a screen.
    void showShortcutsCard() override;
    // Takes the card away and keeps it away at the next start.
    void hideShortcutsCard();
    // Where the screen holds no more than the checklist's height beside the desk: the shown card
    // moves from under the checklist to its left, top near the screen's top. True when it moved.
    bool moveCardBesideChecklist();
    // A window the user works in opened over the shown card: the card moves to the nearest place
    // clear of it and of the desk's windows, where the screen has one.
    void moveCardOffWorkingWindows();

    // None until first shown.
    FloatingPanel* card() const { return m_card; }
    ShortcutsCard* cardView() const { return m_cardView; }

private:
    std::optional<Screens::Screen> cardScreen() const;
    QRectF primaryGeometry() const;
    void fit(int height);

    AppModel& m_model;
    Services m_services;
    Onboarding m_onboarding;
    QPointer<FloatingPanel> m_card;
    QPointer<ShortcutsCard> m_cardView;
    QPointer<WidgetChrome> m_cardChrome;
};
