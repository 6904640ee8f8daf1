/*
 * Shows one toast at a time in a small window and fades it out after a delay. show() places the
 * window, stores the message, lets the view animate it and starts the hide timer; hide() starts
 * the fade and a second timer, which takes the window down and emits left. The visible flag turns
 * false as the fade begins, so a toast shown during the fade turns that second timer into a no-op.
 * In the view, a presence and a swap animation each store a value and call place(), which derives
 * position, opacity and mask from both.
 */
#include "ToastPanel.h"

#include "Compositing.h"
#include "Model/AppModel.h"
#include "QtScreens.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/FloatingPanel.h"
#include "UI/GlassSurface.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"
#include "WindowSystem.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kLeadingInset = 14;
constexpr qreal kTrailingInsetWithAction = 8;
constexpr qreal kVerticalInset = 8;
constexpr qreal kSpacing = 10;
constexpr qreal kButtonHeight = 22;
// How far below its resting place the capsule starts, when the toast comes in and when one toast
// replaces another. place() adds both to the mask, so the motion is not cut off.
constexpr qreal kShowRise = 20;
constexpr qreal kSwapRise = 14;

// place() leaves fixed margins around the capsule for this shadow; a larger shadow needs larger
// margins there, or the mask cuts it.
const Shadow& capsuleShadow()
{
    static const Shadow shadow{Theme::rgb(0x000000, 0.18), 16, QPointF(0, 6)};
    return shadow;
}

// A rectangle in stored coordinates is placed through Qt's primary screen.
QPointF pointerInStoredCoordinates()
{
    return toStoredCoordinates(QRectF(QPointF(QCursor::pos()), QSizeF(0, 0)), QtScreens::primaryGeometry()).topLeft();
}

// The right and bottom edges do not count, so a point on the border of two adjoining screens
// belongs to one of them: with frames 0 to 1920 and 1920 to 3840, x = 1920 lies in the second.
bool frameHolds(const QRectF& frame, const QPointF& point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
           point.y() < frame.bottom();
}

} // namespace

// The state.

void ToastPanelState::setMessage(const ToastMessage& message)
{
    const bool same = m_message && *m_message == message;
    // Stored even when equal, while the signal stays silent. The comparison has to come first,
    // since the old message is gone after this.
    m_message = message;
    if (!same)
        Q_EMIT messageChanged();
}

void ToastPanelState::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

// The capsule.

ToastCapsule::ToastCapsule(QWidget* parent)
    : QWidget(parent),
      m_font(Theme::systemFont(13, QFont::Medium)),
      m_button(new PillButton(QString(), PillButtonStyle{Theme::controlFill(), Theme::accent(), kButtonHeight}, this))
{
    m_button->setFont(Theme::systemFont(12.5, QFont::Medium));
    m_button->hide();
    // Connected once for all toasts: m_id is read at the click, so the signal names the toast laid
    // out last.
    connect(m_button, &QAbstractButton::clicked, this, [this] { Q_EMIT actionPressed(m_id); });
    // A repaint is enough, because paintEvent() reads the options anew each time.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

QStringList ToastCapsule::wrap(const QString& text, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    QString flowing = text;
    // QTextLayout breaks lines at a line separator, not at '\n'. One character replaces one, so
    // positions stay the same. "a\nb\nc" gives "a" as the first line, and the rest becomes "b c"
    // on the second.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    const QTextLine first = layout.createLine();
    if (first.isValid()) {
        QTextLine line = first;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        lines.append(flowing.mid(line.textStart(), line.textLength()).trimmed().remove(QChar::LineSeparator));
        if (end < flowing.size()) {
            // Everything after the first line goes on the second, cut with an ellipsis.
            QString rest = flowing.mid(end);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(metrics.elidedText(rest.trimmed(), Qt::ElideRight, width));
        }
    }
    layout.endLayout();
    return lines;
}

void ToastCapsule::setMessage(const ToastMessage& message, qreal maxWidth)
{
    m_id = message.id;
    const bool button = message.hasButton();
    // Without an action the right inset equals the left one, which keeps the text centred.
    const qreal trailing = message.actionTitle ? kTrailingInsetWithAction : kLeadingInset;
    qreal buttonWidth = 0;
    if (button) {
        m_button->setText(*message.actionTitle);
        // Half the width at most, so that a long title cannot crowd out the text. The title is
        // dereferenced above, so hasButton() may be true only when there is one.
        buttonWidth = std::min<qreal>(m_button->sizeHint().width(), maxWidth / 2);
        m_button->resize(int(std::ceil(buttonWidth)), int(kButtonHeight));
    }
    m_button->setVisible(button);

    const QFontMetricsF metrics(m_font);
    // What is left for the text. With a maxWidth of 560 and a button 60 wide it is 560 - 14 - 8 -
    // 10 - 60 = 468; without an action it is 560 - 14 - 14 = 532.
    const qreal room = std::max<qreal>(40, maxWidth - kLeadingInset - trailing - (button ? kSpacing + buttonWidth : 0));
    m_lines = wrap(message.text, m_font, room);
    m_textWidth = 0;
    for (const QString& line : std::as_const(m_lines))
        m_textWidth = std::max(m_textWidth, std::min(room, metrics.horizontalAdvance(line)));
    m_textWidth = std::ceil(m_textWidth);

    const qreal textHeight = metrics.lineSpacing() * std::max<qsizetype>(1, m_lines.size());
    // The button sets the height when the text is lower. One line of 16 beside a button gives 22 +
    // 16 = 38; two such lines give 32 + 16 = 48.
    const qreal content = std::max(textHeight, button ? kButtonHeight : 0);
    const qreal width = kLeadingInset + m_textWidth + (button ? kSpacing + buttonWidth : 0) + trailing;
    const qreal height = std::ceil(content + 2 * kVerticalInset);
    resize(int(std::ceil(width)), int(height));
    if (button)
        m_button->move(int(std::ceil(kLeadingInset + m_textWidth + kSpacing)), int(std::round((height - kButtonHeight) / 2)));
    setAccessibleName(ToastPanel::announcement(message));
    update();
}

void ToastCapsule::setOpaqueSurface(bool opaque)
{
    m_opaqueSurface = opaque;
    update();
}

void ToastCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    GlassSurface::Look look = GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    // Glass needs a compositor behind the window; without one the surface is opaque.
    if (m_opaqueSurface && look == GlassSurface::Look::glass)
        look = GlassSurface::Look::opaque;
    GlassSurface::paint(painter, QRectF(rect()), 999, 0.45, appearance, look);

    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    painter.setPen(Theme::text().resolve(appearance));
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = (height() - lineHeight * m_lines.size()) / 2;
    for (const QString& line : std::as_const(m_lines)) {
        painter.drawText(QRectF(kLeadingInset, y, m_textWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void ToastCapsule::enterEvent(QEnterEvent* event)
{
    Q_EMIT hoverChanged(true);
    QWidget::enterEvent(event);
}

// Moving onto the button sends no leave event here, since it is a child of the capsule; the toast
// stays held while the user reaches for it.
void ToastCapsule::leaveEvent(QEvent* event)
{
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

// The window.

ToastView::ToastView(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_translucent(translucent),
      m_capsule(new ToastCapsule(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_presence(new QVariantAnimation(this)),
      m_swap(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ToastPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    if (translucent) {
        // Has to be set before the native window exists, so the choice is made in the constructor
        // and holds for the life of the view.
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAutoFillBackground(true);
        m_capsule->setOpaqueSurface(true);
    }
    setFixedSize(panelWidth, panelHeight);
    m_capsule->setGraphicsEffect(m_opacity);
    m_opacity->setOpacity(0);

    connect(m_presence, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_presenceValue = value.toReal();
        place();
    });
    connect(m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_swapValue = value.toReal();
        place();
    });
    // The snapshot of the old toast is needed only while the two crossfade; a null pixmap tells
    // paintEvent() to skip it.
    connect(m_swap, &QVariantAnimation::finished, this, [this] {
        m_outgoing = QPixmap();
        update();
    });
}

bool ToastView::isAnimating() const
{
    return m_presence->state() == QAbstractAnimation::Running || m_swap->state() == QAbstractAnimation::Running;
}

// The presence curve overshoots 1, so both factors are clamped here. Multiplying them lets a swap
// and a fade overlap: presence 0.5 and swap 0.5 give 0.25.
qreal ToastView::capsuleOpacity() const
{
    return std::clamp(m_presenceValue, 0.0, 1.0) * std::clamp(m_swapValue, 0.0, 1.0);
}

// Not clamped, unlike the opacity: a presence of 1.05 gives 20 * (1 - 1.05) = -1, which lifts the
// capsule slightly above its rest before it settles.
qreal ToastView::capsuleOffset() const
{
    return (m_slide ? kShowRise * (1 - m_presenceValue) : 0) + kSwapRise * (1 - m_swapValue);
}

QRectF ToastView::restingRect() const
{
    const QSizeF size = m_capsule->size();
    return QRectF((panelWidth - size.width()) / 2, (panelHeight - size.height()) / 2, size.width(), size.height());
}

// Applies both animation values to the capsule, its effect and the mask. Whoever changes
// m_presenceValue, m_swapValue, m_slide or the capsule's size has to see that this runs
// afterwards.
void ToastView::place()
{
    const QRectF rest = restingRect();
    m_capsule->move(QPointF(rest.x(), rest.y() + capsuleOffset()).toPoint());
    const qreal opacity = capsuleOpacity();
    m_opacity->setOpacity(opacity);
    // Drawn straight when fully opaque; the effect only renders through a buffer while fading.
    m_opacity->setEnabled(opacity < 1);
    if (m_translucent) {
        // Clicks outside the capsule, its shadow and its motion reach the windows behind.
        const QRegion reach(rest.adjusted(-26, -26, 26, 26 + 6 + kShowRise + kSwapRise).toAlignedRect());
        // The region is built from the resting place, not the moving one, so it changes only with
        // the capsule's size and the mask is not set again on every animation step.
        if (mask() != reach)
            setMask(reach);
    } else {
        // Without translucency the margins would show as a solid box, so the mask follows the
        // capsule itself. It reads the geometry, so the move above must come first.
        const QPainterPath shape = Theme::continuousRoundedRect(QRectF(m_capsule->geometry()), 999);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    update();
}

void ToastView::showMessage(const ToastMessage& message, bool animated)
{
    const bool crossfade = animated && capsuleOpacity() > 0;
    if (crossfade) {
        m_outgoingRect = QRectF(m_capsule->geometry());
        // The snapshot is taken at full opacity, because paintEvent() fades it itself; with the
        // effect on, it would be faded twice. place() turns the effect on again. Both the
        // rectangle and the picture must be taken before setMessage() changes the capsule.
        m_opacity->setEnabled(false);
        m_outgoing = m_capsule->grab();
    } else {
        m_outgoing = QPixmap();
    }
    m_capsule->setMessage(message, panelWidth);
    // Stopping short of the end does not emit finished, so the snapshot just taken survives. It
    // also keeps an earlier swap from overwriting the value set below.
    m_swap->stop();
    if (crossfade) {
        // Stands in for a spring with response 0.32 and damping 0.8.
        m_swap->setDuration(400);
        m_swap->setEasingCurve(Theme::timingCurve(0.3, 1.0, 0.4, 1.0));
        m_swap->setStartValue(0.0);
        m_swap->setEndValue(1.0);
        m_swapValue = 0;
        m_swap->start();
    } else {
        m_swapValue = 1;
    }
    place();
}

void ToastView::present(bool animated)
{
    m_slide = true;
    m_presence->stop();
    if (!animated) {
        m_presenceValue = 1;
        place();
        return;
    }
    m_presence->setDuration(250);
    m_presence->setEasingCurve(Theme::timingCurve(0.2, 0.9, 0.3, 1.2));
    // Starts from the present value, so a toast shown halfway through a fade comes back from there
    // instead of jumping to nothing first.
    m_presence->setStartValue(m_presenceValue);
    m_presence->setEndValue(1.0);
    m_presence->start();
}

void ToastView::dismiss(bool slide)
{
    m_slide = slide;
    m_presence->stop();
    m_presence->setDuration(200);
    m_presence->setEasingCurve(Theme::timingCurve(0.42, 0, 1, 1)); // ease-in
    // Cuts off an overshoot still under way, so the fade does not begin above full presence.
    m_presence->setStartValue(std::min(m_presenceValue, 1.0));
    m_presence->setEndValue(0.0);
    m_presence->start();
}

// Runs before the capsule, a child, paints itself, so the old toast's picture lies beneath the new
// one. The shadows are drawn here because the capsule cannot paint outside its own rectangle; each
// takes the opacity of the toast it belongs to.
void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_outgoing.isNull()) {
        const qreal opacity = 1 - std::clamp(m_swapValue, 0.0, 1.0);
        painter.setOpacity(opacity);
        if (m_translucent)
            paintShadow(painter, m_outgoingRect, m_outgoingRect.height() / 2, capsuleShadow());
        painter.drawPixmap(m_outgoingRect.topLeft(), m_outgoing);
    }
    if (m_translucent) {
        painter.setOpacity(capsuleOpacity());
        const QRectF capsule(m_capsule->geometry());
        paintShadow(painter, capsule, capsule.height() / 2, capsuleShadow());
    }
}

// The panel.

ToastPanel& ToastPanel::shared()
{
    // Made once and not made again after the post routine deletes it, so the reference must not be
    // used once the application object is going away.
    static ToastPanel* panel = [] {
        auto* made = new ToastPanel;
        // Gone before QApplication takes the windows down.
        qAddPostRoutine([] { delete &ToastPanel::shared(); });
        return made;
    }();
    return *panel;
}

ToastPanel::ToastPanel(Screens* screens, QObject* parent)
    : QObject(parent), m_screens(screens ? screens : new QtScreens(this))
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToastPanel::hide);
    m_orderOut.setSingleShot(true);
    connect(&m_orderOut, &QTimer::timeout, this, [this] {
        // A toast shown meanwhile keeps the panel.
        if (m_state.visible())
            return;
        if (m_panel)
            m_panel->hide();
        // Emitted after the window is hidden: a receiver may show the next toast at once, and
        // hiding afterwards would take that one down.
        if (m_state.message())
            Q_EMIT left(m_state.message()->id);
    });
}

ToastPanel::~ToastPanel()
{
    // The window has no parent widget, so nothing else deletes it.
    delete m_panel;
}

ToastView* ToastPanel::panel()
{
    if (!m_panel) {
        m_panel = new ToastView(Compositing::active());
        // A toast follows the user across workspaces; the hints must be set before the first map.
        FloatingPanel::makeOnTopDeskWindow(*m_panel, FloatingPanel::windowSystem());
        connect(m_panel->capsule(), &ToastCapsule::hoverChanged, this, &ToastPanel::hoverChanged);
        connect(m_panel->capsule(), &ToastCapsule::actionPressed, this, &ToastPanel::performAction);
    }
    return m_panel;
}

int ToastPanel::scaled(int ms) const
{
    return int(std::lround(ms * m_timeScale));
}

QString ToastPanel::announcement(const ToastMessage& message)
{
    // The hint depends on the exact button title; a toast without an action compares unequal and
    // is read as it stands.
    if (message.actionTitle == QStringLiteral("Undo"))
        return message.text + QStringLiteral(". Press Ctrl+Z to undo.");
    return message.text;
}

int ToastPanel::hideDelay(const ToastMessage& message, bool screenReaderRunning)
{
    if (screenReaderRunning)
        return 10000;
    return message.actionTitle ? 4200 : 2200;
}

// With a visible frame of 1920 wide starting at 0, 0 the panel goes to x = 960 - 280 = 680 and y =
// 40. The result is empty only when there is neither a main screen nor any in the list.
std::optional<QRectF> ToastPanel::frameFor(const QList<Screens::Screen>& screens,
                                           const std::optional<Screens::Screen>& mainScreen, const QPointF& pointer)
{
    std::optional<Screens::Screen> chosen;
    for (const Screens::Screen& screen : screens) {
        if (frameHolds(screen.frame, pointer)) {
            chosen = screen;
            break;
        }
    }
    if (!chosen)
        chosen = mainScreen;
    if (!chosen && !screens.isEmpty())
        chosen = screens.first();
    if (!chosen)
        return std::nullopt;
    const QRectF& visible = chosen->visibleFrame;
    // Stored coordinates grow upward, so the visible frame's bottom is its smallest y.
    return QRectF(visible.center().x() - ToastView::panelWidth / 2.0, visible.top() + 40, ToastView::panelWidth,
                  ToastView::panelHeight);
}

// Placement is worked out on every call, so a toast that replaces another moves to the screen the
// pointer is on now. The timer is started afresh too, which gives a repeated toast its full time.
void ToastPanel::show(const ToastMessage& message)
{
    ToastView* view = panel();
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    const bool animated = !options.reduceMotion();

    // Without any screen there is nowhere to put the panel; the toast still counts as shown.
    if (const auto frame = frameFor(m_screens->screens(), m_screens->mainScreen(), pointerInStoredCoordinates())) {
        view->setGeometry(toQtCoordinates(*frame, QtScreens::primaryGeometry()).toRect());
        view->show();
        view->raise();
    }

    // Compared before setMessage(), after which the two would always be equal. The same toast
    // shown again keeps its layout and is not swapped.
    const bool replacing = !(m_state.message() && *m_state.message() == message);
    m_state.setMessage(message);
    // The visible flag still tells the state before this call: over a toast that is already fading
    // out, the new one swaps in at once and present() brings it back.
    if (replacing)
        view->showMessage(message, animated && m_state.visible());
    if (!m_state.visible()) {
        m_state.setVisible(true);
        view->present(animated);
    }

    const QString text = announcement(message);
    QAccessibleEvent event(view, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    Q_EMIT announced(text);

    scheduleHide(hideDelay(message, options.screenReaderRunning()));
}

void ToastPanel::scheduleHide(int delayMs)
{
    // Kept unscaled, so pendingHideDelay() reports 4200 even when a time scale of 0.1 makes the
    // timer run for 420.
    m_hideDelay = delayMs;
    m_hideTimer.start(scaled(delayMs));
}

void ToastPanel::hide()
{
    // performAction() can hide the toast while the hide timer still runs; its later timeout ends
    // here and does not start a second fade.
    if (!m_state.visible())
        return;
    if (m_panel) {
        // The fade stays with Reduce Motion on; only the slide goes.
        m_panel->dismiss(!AccessibilityOptions::shared().reduceMotion());
    }
    // Longer than the 200 ms fade of dismiss(), so at normal time scale the window goes only after
    // the capsule has faded.
    m_orderOut.start(scaled(250));
    // Last: a toast shown by an observer of the state is not the one dismissed above.
    m_state.setVisible(false);
}

void ToastPanel::performAction(const QUuid& pressed)
{
    // A click counts only for the toast stored now, not for one that has been replaced since.
    if (!m_state.message() || m_state.message()->id != pressed || !m_state.message()->action)
        return;
    // A copy: the action may show another toast, which replaces the stored one.
    const std::function<void()> action = m_state.message()->action;
    action();
    if (m_state.message() && m_state.message()->id == pressed)
        hide();
}

// The toast stays while the pointer is on it. Leaving gives it 1.5 s whatever its first delay was,
// but a toast already fading gets no new timer.
void ToastPanel::hoverChanged(bool inside)
{
    if (inside) {
        m_hideTimer.stop();
        return;
    }
    if (m_state.visible())
        scheduleHide(1500);
}

std::optional<int> ToastPanel::pendingHideDelay() const
{
    return m_hideTimer.isActive() ? std::optional<int>(m_hideDelay) : std::nullopt;
}

ToastPanelPresenter::ToastPanelPresenter(AppModel& model, ToastPanel& panel)
    : m_panel(panel)
    , m_left(QObject::connect(&panel, &ToastPanel::left, &model, [&model](const QUuid& id) { model.toastHidden(id); }))
{
}

ToastPanelPresenter::~ToastPanelPresenter()
{
    // The presenter is not the receiver of this connection, so its destruction alone would leave
    // the model connected to the panel.
    QObject::disconnect(m_left);
}

void ToastPanelPresenter::show(const ToastMessage& toast)
{
    m_panel.show(toast);
}
