/*
 * Draws the alert cards and stacks them in a column. NotificationStack follows a
 * NotificationPanelState: on a change of the cards, of keyboard mode or of the focus key it throws
 * its cards away and builds new ones, so a NotificationCard is laid out once, in its constructor,
 * and is not updated afterwards. Clicks travel outwards through closures, from a button or the
 * header to the stack's Actions. A rebuild lays the column out at once, starts the entry
 * animations, emits rebuilt and last reports a changed height through fit. Cards that leave live
 * on as pictures painted by the stack, not as widgets.
 */
#include "Alerts/NotificationCard.h"

#include "UI/AccessibilityOptions.h"
#include "UI/AppIcon.h"
#include "UI/Components.h"
#include "UI/GlassSurface.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QSet>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kSpaces = QStringLiteral("  ");

// The title on one line, cut with an ellipsis.
class TitleText : public QWidget {
public:
    TitleText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(Theme::systemFont(13, QFont::DemiBold));
        // The Ignored width lets the layout squeeze the title below its size hint, so a long title
        // gives way and the badge beside it keeps its full width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::text().resolve(Theme::appearanceOf(this)));
        // Cut at paint time against the current width, so there is no stored text to refresh after
        // a resize.
        const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
};

// The subtitle: wraps at word boundaries onto at most two lines, the second cut with an ellipsis.
class SubtitleText : public QWidget {
public:
    SubtitleText(const QString& text, int width, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(Theme::systemFont(12.5));
        // Broken into lines at the expected width already here, so that sizeHint() knows the
        // height before a layout has given the widget its real width.
        layoutLines(width);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(m_width, int(std::ceil(m_lines.size() * QFontMetricsF(font()).lineSpacing()))); }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Only a new width changes the line breaks; a change of height alone leaves them as they
        // are.
        if (width() != m_width)
            layoutLines(width());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::textSecondary().resolve(Theme::appearanceOf(this)));
        const QFontMetricsF metrics(font());
        for (int i = 0; i < m_lines.size(); ++i)
            painter.drawText(QPointF(0, i * metrics.lineSpacing() + metrics.ascent()), m_lines.at(i));
    }

private:
    void layoutLines(int width)
    {
        // Stored before the early return, so that an empty text counts as laid out too and the
        // next resize to this width does no work. Such a text has no lines and a height hint of 0.
        m_width = width;
        m_lines.clear();
        if (m_text.isEmpty() || width <= 0)
            return;
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (m_lines.size() == 1) {
                // The second line takes the rest of the text, cut to fit.
                m_lines << QFontMetrics(font()).elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            // The line's text still includes the space at which it was broken, so it is trimmed
            // off.
            m_lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // The number of lines sets the height hint, so the parent layout has to ask for it again.
        updateGeometry();
    }

    QString m_text;
    int m_width = 0;
    QStringList m_lines;
};

class Badge : public QWidget {
public:
    Badge(const QString& text, bool alarm, QWidget* parent) : QWidget(parent), m_text(text), m_alarm(alarm)
    {
        setFont(Theme::systemFont(10.5, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Leaves 6 pixels at either side of the text and 1 above and below it, since paintEvent
        // centres the text in the whole widget.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 12)), int(std::ceil(metrics.height() + 2)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        const QRectF capsule(rect());
        // A radius of half the height turns both ends into full rounds, whatever the font's
        // height.
        painter.fillPath(Theme::continuousRoundedRect(capsule, capsule.height() / 2),
                         (m_alarm ? Theme::red() : Theme::controlFill()).resolve(appearance));
        painter.setPen(m_alarm ? QColor(Qt::white) : Theme::textSecondary().resolve(appearance));
        painter.drawText(capsule, Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_alarm;
};

class CardIcon : public QWidget {
public:
    explicit CardIcon(QWidget* parent) : QWidget(parent) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip rounds the icon's corners. It has to be set first, as it affects only what is
        // drawn after it.
        painter.setClipPath(Theme::continuousRoundedRect(QRectF(rect()), 8));
        const QIcon icon = AppIcon::icon();
        // Asking for the pixmap at the screen's pixel ratio keeps it sharp: at a ratio of 2 the 30
        // by 30 square has 60 by 60 device pixels to fill.
        const qreal scale = devicePixelRatioF();
        painter.drawPixmap(rect(), icon.pixmap(QSize(30, 30), scale));
    }
};

const QString kHeaderName = QStringLiteral("NotificationCardHeader");

// Declared ahead because CardHeader installs it, while its definition needs CardHeaderAccessible,
// which in turn needs CardHeader.
QAccessibleInterface* headerAccessible(const QString&, QObject* object);

// The icon, title, badge and subtitle: one click target that shows the sticky.
class CardHeader : public QWidget {
public:
    CardHeader(std::function<void()> reveal, QWidget* parent) : QWidget(parent), m_reveal(std::move(reveal))
    {
        // The static runs the installation once, when the first header is built, however many
        // cards follow.
        static const bool installed = [] {
            QAccessible::installFactory(headerAccessible);
            return true;
        }();
        Q_UNUSED(installed);
        // headerAccessible recognises a header by this name. The class has no Q_OBJECT, so its
        // meta-object says plain QWidget and could not tell it apart. A header that is renamed
        // loses its button role for screen readers.
        setObjectName(kHeaderName);
        setCursor(Qt::PointingHandCursor);
        setAccessibleDescription(QStringLiteral("Shows the sticky"));
    }

    void reveal()
    {
        if (m_reveal)
            m_reveal();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
        // Accepted whichever button it was, so the press does not travel on to the card and the
        // window.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click needs both the press and the release of the left button, with the pointer still
        // inside; dragging off the header before letting go cancels it.
        const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        // Runs last, when the flag is already reset and the event accepted, because the callback
        // may lead to changes in the cards that include this header.
        if (click)
            reveal();
    }

private:
    std::function<void()> m_reveal;
    bool m_pressed = false;
};

// The header is one button for a screen reader: its title, the hint, and pressing it shows the sticky.
class CardHeaderAccessible : public QAccessibleWidget {
public:
    explicit CardHeaderAccessible(QWidget* header) : QAccessibleWidget(header, QAccessible::Button) {}
    // childCount(), child() and indexOfChild() have to agree. Together they keep the icon, texts
    // and badge from being offered as separate elements.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The cast holds because headerAccessible creates this interface for widgets that carry
        // the header's name, which CardHeader gives itself.
        if (name == pressAction())
            static_cast<CardHeader*>(widget())->reveal();
    }
};

QAccessibleInterface* headerAccessible(const QString&, QObject* object)
{
    // Qt offers installed factories other objects as well, so anything but a header must get
    // nullptr, which lets Qt go on to its other ways of finding an interface.
    if (object && object->isWidgetType() && object->objectName() == kHeaderName)
        return new CardHeaderAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

constexpr int kLeft = 12;
constexpr int kRight = 12;
constexpr int kTop = 11;
constexpr int kBottom = 10;

const Shadow& cardShadow()
{
    // A local static, so Theme is first called when a shadow is painted and not during static
    // initialisation.
    static const Shadow shadow{Theme::rgb(0x000000, 0.22), 18, QPointF(0, 8)};
    return shadow;
}

} // namespace

NotificationCard::NotificationCard(const NotificationPanelCard& card, bool focused, bool opaque,
                                   std::function<void(const QString&)> perform, std::function<void()> reveal,
                                   QWidget* parent)
    : QWidget(parent), m_card(card), m_focused(focused), m_opaque(opaque)
{
    // Inside this class, width is the constant 344, which hides QWidget::width().
    setFixedWidth(width);
    setFont(Theme::systemFont(12.5));
    setAccessibleName(accessibleLabel(card));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kLeft, kTop, kRight, kBottom);
    column->setSpacing(9);

    auto* header = new CardHeader(std::move(reveal), this);
    m_header = header;
    header->setAccessibleName(shownTitle(card));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(new CardIcon(header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new TitleText(shownTitle(card), header), 1, Qt::AlignVCenter);
    titleLine->addWidget(new Badge(card.badge(), card.isAlarmDue(), header), 0, Qt::AlignVCenter);
    texts->addLayout(titleLine);
    // 344 less the two margins of 12, the icon's 30 and the row's spacing of 10 leaves 280. The
    // sum has to follow any change to CardIcon's size or to the header row's spacing, or the first
    // line breaks will not match the real width.
    const int textWidth = width - kLeft - kRight - 30 - 10;
    if (!card.subtitle.isEmpty())
        texts->addWidget(new SubtitleText(card.subtitle, textWidth, header));
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(5);
    const QFont buttonFont = Theme::systemFont(11.5, QFont::Medium);
    const auto addButton = [&](const QString& label, const PillButtonStyle& style, const QString& actionID) {
        auto* button = new PillButton(label, style, this);
        button->setFont(buttonFont);
        // A button that took the focus on a click would see key presses before the panel does, and
        // the panel's own keys would no longer reach it first.
        button->setFocusPolicy(Qt::NoFocus);
        // The click closure copies perform and actionID because it outlives this constructor; the
        // enclosing lambda may capture by reference, as it is called only within it.
        connect(button, &QAbstractButton::clicked, this, [perform, actionID] {
            if (perform)
                perform(actionID);
        });
        buttonRow->addWidget(button);
        m_buttons << button;
    };
    const PillButtonStyle secondary{Theme::controlFill(), Theme::text(), 24};
    if (card.hasJoin)
        addButton(QStringLiteral("Join"), secondary, QStringLiteral("join"));
    const QList<NotificationPanelCard::Action> actions = card.actions();
    // The number shown is i + 1 because NotificationPanel::handleKey takes key 1 as index 0 of the
    // same actions() list. Join and the primary button stay out of the count, so the numbers do
    // not shift when there is a Join button.
    for (int i = 0; i < actions.size(); ++i)
        addButton(secondaryLabel(actions.at(i).title, i + 1, focused), secondary, actions.at(i).id);
    addButton(primaryLabel(card, focused), PillButtonStyle{Theme::accent(), Theme::DynamicColor(QColor(Qt::white)), 24},
              QStringLiteral("done"));
    // The desktop's font may run wider than the design's: with key hints the row may not fit,
    // so its labels step down half a point at a time rather than being cut.
    const int room = width - kLeft - kRight;
    // Added up from size hints, since the row has not been laid out yet. Hints of 90, 100 and 80
    // make 270, and two gaps of 5 bring that to 280, against 320 of room. The primary button is
    // always there, so size() - 1 does not go below 0.
    const auto rowWidth = [&] {
        int total = buttonRow->spacing() * int(m_buttons.size() - 1);
        for (const PillButton* button : std::as_const(m_buttons))
            total += button->sizeHint().width();
        return total;
    };
    // Starts from the 11.5 set above and tries 11, 10.5, 10, 9.5 and 9, stopping at the first size
    // that fits. If the row is too wide even at 9, it stays at 9.
    for (qreal size = 11.0; rowWidth() > room && size >= 9.0; size -= 0.5) {
        const QFont smaller = Theme::systemFont(size, QFont::Medium);
        for (PillButton* button : std::as_const(m_buttons))
            button->setFont(smaller);
    }
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
}

QString NotificationCard::secondaryLabel(const QString& title, int position, bool focused)
{
    return focused ? QString::number(position) + kSpaces + title : title;
}

QString NotificationCard::primaryLabel(const NotificationPanelCard& card, bool focused)
{
    return focused ? QStringLiteral("↵") + kSpaces + card.primaryTitle() : card.primaryTitle();
}

QString NotificationCard::shownTitle(const NotificationPanelCard& card)
{
    return card.title.isEmpty() ? QStringLiteral("Sticky") : card.title;
}

QString NotificationCard::accessibleLabel(const NotificationPanelCard& card)
{
    return card.title + QStringLiteral(", ") + card.badge() + QStringLiteral(", ") + card.subtitle;
}

void NotificationCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    GlassSurface::Look look = GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    // A window cut to the cards shows nothing behind them to see through.
    if (m_opaque && look == GlassSurface::Look::glass)
        look = GlassSurface::Look::opaque;
    const QRectF surface(rect());
    GlassSurface::paint(painter, surface, radius, 0.6, appearance, look);
    if (m_card.isAlarmDue()) {
        QColor red = Theme::red().resolve(appearance);
        red.setAlphaF(red.alphaF() * 0.6f);
        painter.setPen(QPen(red, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 pen is centred on its path, so an inset of 0.75 keeps the whole stroke inside
        // the card. The radius shrinks by the same amount to stay parallel to the edge.
        painter.drawPath(Theme::continuousRoundedRect(surface.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75));
    }
}

NotificationStack::NotificationStack(NotificationPanelState& state, Actions actions, bool opaque, QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions)), m_opaque(opaque)
{
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(leadingMargin, topMargin, trailingMargin, bottomMargin);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Key hints and the focus mark are fixed when a card is built, so a change of keyboard mode or
    // focus key needs the same full rebuild as a change of the cards.
    connect(&state, &NotificationPanelState::cardsChanged, this, &NotificationStack::rebuild);
    connect(&state, &NotificationPanelState::keyboardChanged, this, &NotificationStack::rebuild);
    connect(&state, &NotificationPanelState::focusKeyChanged, this, &NotificationStack::rebuild);
    // Run here so that contentHeight() is valid as soon as the stack exists. The height differs
    // from the initial -1, so fit is called from within this constructor.
    rebuild();
}

// Compares the cards by key: keys holds those wanted now, before those shown until now. With A and
// B before and B and C after, A fades out, C slides in and B is replaced in its place without
// motion.
void NotificationStack::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    QSet<QString> keys;
    for (const NotificationPanelCard& card : m_state.cards())
        keys.insert(card.key);
    QSet<QString> before;
    for (NotificationCard* card : std::as_const(m_cards)) {
        before.insert(card->card().key);
        // Has to come before removeWidget() and hide(), since animateOut takes a picture of the
        // card where it stands and gives up on a hidden one.
        if (!keys.contains(card->card().key))
            animateOut(card);
        column->removeWidget(card);
        card->hide();
        // Not deleted at once, because a click on this very card may have led here and its handler
        // is then still running.
        card->deleteLater();
    }
    m_cards.clear();
    const NotificationPanelCard* focused = m_state.keyboard() ? m_state.focused() : nullptr;
    for (const NotificationPanelCard& card : m_state.cards()) {
        const QUuid stickyID = card.stickyID;
        // The closures keep their own copies of the card and the id, as a reference into
        // m_state.cards() may not outlast the next change of the state.
        auto* view = new NotificationCard(
            card, focused && focused->key == card.key, m_opaque,
            [this, card](const QString& actionID) {
                if (m_actions.perform)
                    m_actions.perform(card, actionID);
            },
            [this, stickyID] {
                if (m_actions.reveal)
                    m_actions.reveal(stickyID);
            },
            this);
        column->addWidget(view, 0, Qt::AlignHCenter);
        // Counted in the height at once, not only after the layout's deferred show.
        view->show();
        m_cards << view;
    }
    column->activate();
    const int height = column->totalSizeHint().height();
    resize(panelWidth, height);
    // Lays the cards out in the new height now, even while the window is hidden (a hidden
    // widget's resize reaches its layout only when shown), so the window's cut finds them.
    column->setGeometry(rect());
    // Follows the layout, because animateIn takes the card's present position as the place where
    // it comes to rest.
    for (NotificationCard* card : std::as_const(m_cards)) {
        if (!before.contains(card->card().key))
            animateIn(card);
    }
    update();
    // Goes out before m_height is updated, so a listener that calls contentHeight() here still
    // gets the previous height.
    Q_EMIT rebuilt();
    if (height != m_height) {
        m_height = height;
        if (m_actions.fit)
            m_actions.fit(height);
    }
}

void NotificationStack::animateIn(NotificationCard* card)
{
    // A window cut to its cards could not show the motion; Reduce Motion skips it.
    if (m_opaque || !isVisible() || AccessibilityOptions::shared().reduceMotion())
        return;
    auto* opacity = new QGraphicsOpacityEffect(card);
    opacity->setOpacity(0);
    card->setGraphicsEffect(opacity);
    // The card starts with its left edge on the stack's right edge: resting at x = 28, it begins
    // 354 pixels further right, at 382.
    const QPoint rest = card->pos();
    const int travel = panelWidth - rest.x();
    card->move(rest.x() + travel, rest.y());
    // A lightly damped spring: it overshoots a little before it settles.
    auto* motion = new QVariantAnimation(card);
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(0.6);
    motion->setEasingCurve(spring);
    motion->setDuration(350);
    motion->setStartValue(0.0);
    motion->setEndValue(1.0);
    connect(motion, &QVariantAnimation::valueChanged, card, [card, opacity, rest, travel](const QVariant& value) {
        const qreal progress = value.toReal();
        // The spring runs past 1 for a moment. At a progress of 1.01 and a travel of 354 the
        // offset is -4, so the card stands 4 pixels left of its place; the opacity is clamped for
        // the same reason.
        card->move(rest.x() + int(std::lround((1 - progress) * travel)), rest.y());
        opacity->setOpacity(std::clamp(progress, 0.0, 1.0));
    });
    connect(motion, &QVariantAnimation::finished, card, [this, card, rest] {
        card->move(rest);
        // Drawn straight again once it is in place, over its shadow.
        card->setGraphicsEffect(nullptr);
        // paintEvent takes a card without a graphics effect as settled, so this repaint adds its
        // shadow.
        update();
    });
    // The animation is a child of the card, so a rebuild in mid-flight ends it along with the
    // card. The replacement has a key that was already shown and so appears at rest.
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotificationStack::animateOut(NotificationCard* card)
{
    if (m_opaque || !isVisible() || !card->isVisible())
        return;
    // The record is shared between m_leaving and the handlers below, so the progress written by
    // the animation is what paintEvent reads. The picture keeps the fade independent of the
    // widget, which rebuild is about to delete.
    auto leaving = std::make_shared<Leaving>(Leaving{card->grab(), card->geometry(), 0});
    m_leaving << leaving;
    // Belongs to the stack and not to the card, which will be gone before the 250 ms are over.
    auto* motion = new QVariantAnimation(this);
    motion->setEasingCurve(QEasingCurve::InCubic);
    motion->setDuration(250);
    motion->setStartValue(0.0);
    motion->setEndValue(1.0);
    connect(motion, &QVariantAnimation::valueChanged, this, [this, leaving](const QVariant& value) {
        leaving->progress = value.toReal();
        update();
    });
    connect(motion, &QVariantAnimation::finished, this, [this, leaving] {
        m_leaving.removeOne(leaving);
        update();
    });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

QRegion NotificationStack::cardRegion() const
{
    QRegion region;
    for (const NotificationCard* card : m_cards) {
        const QPainterPath outline = Theme::continuousRoundedRect(QRectF(card->geometry()), NotificationCard::radius);
        // A region has no partly covered pixels, so the curve becomes a polygon with whole-number
        // corners. Cards that are fading out are not part of the region.
        region += QRegion(outline.toFillPolygon().toPolygon());
    }
    return region;
}

void NotificationStack::paintEvent(QPaintEvent*)
{
    // Nothing is left to paint in this case: animateOut leaves no pictures behind for an opaque
    // stack, and its cards have no shadows.
    if (m_opaque)
        return;
    QPainter painter(this);
    for (const NotificationCard* card : std::as_const(m_cards)) {
        // A card still sliding in brings its shadow with it once it is there.
        if (!card->graphicsEffect())
            paintShadow(painter, QRectF(card->geometry()), NotificationCard::radius, cardShadow());
    }
    // Leaving cards shrink to 0.95 about their centre while they fade.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const std::shared_ptr<Leaving>& leaving : std::as_const(m_leaving)) {
        const qreal scale = 1 - 0.05 * leaving->progress;
        const QPointF centre = QRectF(leaving->frame).center();
        painter.save();
        painter.setOpacity(1 - leaving->progress);
        // Moving the origin to the centre, scaling and moving back keeps the centre still; scaling
        // alone would pull the picture towards the stack's top left corner. At a progress of 0.5
        // the scale is 0.975 and the opacity one half.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.drawPixmap(leaving->frame.topLeft(), leaving->picture);
        painter.restore();
    }
}
