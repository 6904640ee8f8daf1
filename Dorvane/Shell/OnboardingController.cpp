#include "Shell/OnboardingController.h"

#include "HotKeys.h"
#include "Model/DeskOps.h"
#include "QtScreens.h"

#include "Model/AppModel.h"
#include "Planning/WidgetChrome.h"
#include "Shell/HelpWindow.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "UI/FloatingPanel.h"
#include "UI/KeyCaps.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString showHintsKey = QStringLiteral("showHints");

} // namespace

ShortcutsCard::ShortcutsCard(const HotKeys* hotKeys, std::function<void()> close, std::function<void()> showHelp,
                             QWidget* parent)
    : QWidget(parent)
{
    setFont(Theme::systemFont(13));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 4);
    header->addWidget(new WidgetHeader(QStringLiteral("keyboard"), Theme::accent(), QStringLiteral("Try these")));
    header->addStretch(1);
    auto* closeButton = new WidgetButton(QStringLiteral("xmark"), QString(),
                                         WidgetButton::Look{Theme::systemFont(10, QFont::Bold), Theme::textSecondary(),
                                                            std::nullopt, 0, 18, 0, 10});
    closeButton->setFixedSize(18, 18);
    closeButton->setToolTip(QStringLiteral("Hide — Help › Shortcuts & Shorthand has them all"));
    closeButton->setAccessibleName(QStringLiteral("Hide"));
    connect(closeButton, &QAbstractButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    header->addWidget(closeButton);
    column->addLayout(header);
    m_close = closeButton;

    for (const HelpView::Row& row : HelpView::rows(hotKeys).mid(0, rowCount)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // One line: a taller card leaves the first-run notes window no room beside it on a laptop screen.
        line->addWidget(new WidgetText(row.title, Theme::systemFont(12), Theme::text(), 1), 1, Qt::AlignVCenter);
        const auto key = std::find_if(row.keys.cbegin(), row.keys.cend(), [](const QString& k) { return !k.isEmpty(); });
        if (key != row.keys.cend() && row.inApp.contains(*key)) {
            // A key of the app's own menus does nothing from the desktop: the card says where it acts.
            line->addWidget(new Kbd(*key), 0, Qt::AlignVCenter);
            auto* where = new WidgetText(inDorvane, Theme::systemFont(11), Theme::textTertiary(), 1);
            where->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            line->addWidget(where, 0, Qt::AlignVCenter);
            m_rows << std::pair{row.title, *key + QLatin1Char(' ') + inDorvane};
        } else if (key != row.keys.cend()) {
            line->addWidget(new Kbd(*key), 0, Qt::AlignVCenter);
            m_rows << std::pair{row.title, *key};
        } else {
            auto* none = new WidgetText(unassigned, Theme::systemFont(11), Theme::textTertiary(), 1);
            none->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            line->addWidget(none, 0, Qt::AlignVCenter);
            m_rows << std::pair{row.title, unassigned};
        }
        column->addLayout(line);
    }

    auto* help = new WidgetButton(QString(), QStringLiteral("All shortcuts & shorthand…"),
                                  WidgetButton::Look{Theme::systemFont(12), Theme::accent(), std::nullopt});
    connect(help, &QAbstractButton::clicked, this, [showHelp = std::move(showHelp)] {
        if (showHelp)
            showHelp();
    });
    column->addSpacing(4);
    column->addWidget(help, 0, Qt::AlignLeft);
    m_help = help;
}

OnboardingController::OnboardingController(AppModel& model, Services services, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_services(std::move(services))
    , m_onboarding(model, [hotKeys = m_services.hotKeys](const QString& name) {
        return hotKeys ? hotKeys->displayText(name) : QString();
    })
{
}

OnboardingController::~OnboardingController()
{
    delete m_card;
}

std::optional<Screens::Screen> OnboardingController::cardScreen() const
{
    return m_services.screens ? m_services.screens->mainOrFirstScreen() : std::nullopt;
}

QRectF OnboardingController::primaryGeometry() const
{
    return m_services.primaryGeometry ? m_services.primaryGeometry() : QtScreens::primaryGeometry();
}

void OnboardingController::start()
{
    m_onboarding.start(m_services.screens ? m_services.screens->mainScreen() : std::nullopt);
    if (m_model.prefs().boolValue(showHintsKey))
        showShortcutsCard();
}

void OnboardingController::showShortcutsCard()
{
    if (m_card) {
        m_card->orderFrontRegardless();
        return;
    }
    const std::optional<Screens::Screen> screen = cardScreen();
    if (!screen)
        return;
    // Stored coordinates grow upward: the visible frame's top edge is its bottom().
    const QRectF visible = screen->visibleFrame;
    QRectF stored(visible.left() + visible.width() - cardRightOffset, visible.bottom() - cardTop - cardHeight,
                  cardWidth, cardHeight);
    // Under the checklist wherever it went, and off the desk's other windows.
    if (const Sticky* checklist = m_onboarding.sticky()) {
        const auto frame = m_model.device().frames.constFind(checklist->uuid());
        if (frame != m_model.device().frames.cend())
            stored.moveTopLeft(QPointF(frame->x, frame->y - cardGap - cardHeight));
    }
    stored = m_model.deskOps().clearPlaceOnDesk(stored, visible);
    // Opaque and cut to the card where no compositor draws its clear margin without a shadow.
    auto* panel = new FloatingPanel(toQtCoordinates(stored, primaryGeometry()).toRect(), true);
    panel->setLevel(FloatingPanel::desktopLevel);
    panel->setAccessibilityLabel(QStringLiteral("Shortcuts card"));
    // The card never becomes the active window, and Qt shows tooltips only in active windows
    // unless asked: the close button's tip says where the shortcuts are kept.
    panel->setAttribute(Qt::WA_AlwaysShowToolTips);
    const QPointer<OnboardingController> weakSelf(this);
    auto* view = new ShortcutsCard(
        m_services.hotKeys,
        [weakSelf] {
            if (weakSelf)
                weakSelf->hideShortcutsCard();
        },
        m_services.showHelp);
    auto* chrome = new WidgetChrome(view, [weakSelf](int height) {
        // Never inside the card's own layout pass.
        QTimer::singleShot(0, qApp, [weakSelf, height] {
            if (weakSelf)
                weakSelf->fit(height);
        });
    }, {});
    chrome->setFixedWidth(cardWidth);
    chrome->movesWindow = false;
    panel->setContent(chrome);
    // Cut to the card's rounded outline, not to a square, where the window is cut.
    panel->setPaperRadius(WidgetChrome::radius);
    m_card = panel;
    m_cardView = view;
    m_cardChrome = chrome;
    panel->orderFrontRegardless();
}

void OnboardingController::fit(int height)
{
    if (!m_card)
        return;
    // The top edge stays: the card grows and shrinks downward.
    QRect frame = m_card->contentFrame();
    frame.setHeight(height);
    m_card->setContentFrame(frame, false);
    m_card->update();
}

bool OnboardingController::moveCardBesideChecklist()
{
    const Sticky* checklist = m_onboarding.sticky();
    const std::optional<Screens::Screen> screen = cardScreen();
    if (!m_card || !m_card->isVisible() || !checklist || !screen)
        return false;
    const auto frame = m_model.device().frames.constFind(checklist->uuid());
    if (frame == m_model.device().frames.cend())
        return false;
    // Its real height now: the room left below it is what counts.
    const int height = m_cardChrome ? m_cardChrome->naturalHeight() : m_card->contentFrame().height();
    const QRectF visible = screen->visibleFrame;
    // Stored coordinates grow upward: the visible frame's top edge is its bottom().
    const QRectF wanted(frame->x - cardGap - cardWidth, visible.bottom() - cardTopBeside - height, cardWidth, height);
    const QRectF itself = toStoredCoordinates(QRectF(m_card->contentFrame()), primaryGeometry());
    const QRect moved = toQtCoordinates(m_model.deskOps().clearPlaceOnDesk(wanted, visible, itself), primaryGeometry()).toRect();
    if (moved == m_card->contentFrame())
        return false;
    m_card->setContentFrame(moved, false);
    m_card->update();
    return true;
}

void OnboardingController::moveCardOffWorkingWindows()
{
    const std::optional<Screens::Screen> screen = cardScreen();
    if (!m_card || !m_card->isVisible() || !screen)
        return;
    const QRectF itself = toStoredCoordinates(QRectF(m_card->contentFrame()), primaryGeometry());
    // Its real height, which the card may not have taken yet.
    QRect wanted = m_card->contentFrame();
    if (m_cardChrome)
        wanted.setHeight(m_cardChrome->naturalHeight());
    const QRect moved = toQtCoordinates(m_model.deskOps().clearPlaceOnDesk(
                                            toStoredCoordinates(QRectF(wanted), primaryGeometry()), screen->visibleFrame, itself),
                                        primaryGeometry())
                            .toRect();
    if (moved == m_card->contentFrame())
        return;
    m_card->setContentFrame(moved, false);
    m_card->update();
}

void OnboardingController::hideShortcutsCard()
{
    if (m_card)
        m_card->orderOut();
    m_model.prefs().setValue(showHintsKey, false);
}
