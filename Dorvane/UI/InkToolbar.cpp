/*
 * Builds a row of ink controls and the pop-up colour grid from small buttons that are painted by
 * callbacks. A click on a tool button copies the current tool, changes one field and passes the
 * copy to the host through setTool; refresh then reads the tool again and updates marks, tooltips
 * and accessible texts. The ink colour is kept in the row as well, and a pick from a swatch or
 * from the grid takes the same path through pickInk. The width given to the row decides whether
 * the swatches show or the colour button stands in for them.
 */
#include "UI/InkToolbar.h"

#include "UI/CardMask.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/PopupPlacement.h"

#include "Compositing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QConicalGradient>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int swatchBox = 23;
constexpr int toolBox = 20;
constexpr int gridBox = 28;
constexpr int gridColumns = 6;
constexpr int gridSpacing = 6;
constexpr int gridInset = 12;
constexpr qreal gridRadius = 12;

// The colour grid's pop-up: a rounded card, its window cut to it where no compositor shows the
// clear corners.
class GridCard : public QWidget {
public:
    explicit GridCard(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        // Asked once, before the window is shown, and kept, so that the background attribute and
        // the mask set on each resize agree.
        m_translucent = Compositing::active();
        setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance look = Theme::appearanceOf(this);
        painter.setPen(QPen(Theme::hairline().resolve(look), 1));
        painter.setBrush(Theme::surface().resolve(look));
        // The half-point inset puts the one-point outline wholly inside the widget; on the bare
        // rectangle its outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), gridRadius, gridRadius);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        CardMask::apply(this, rect(), gridRadius, m_translucent);
    }

private:
    bool m_translucent = true;
};

QColor inkOf(quint32 packed, InkRenderer::Paper paper)
{
    // The stored colour is first mapped to the one shown on this paper; only the result is split
    // into bytes. If 0xFF3B30 comes back unchanged, it gives red 255, green 59 and blue 48.
    packed = InkRenderer::shownInk(packed, paper);
    return QColor::fromRgb((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

QFont glyphFont()
{
    return Theme::systemFont(11, QFont::Medium);
}

// A filled circle with a thin dark inner border and, around it, an optional selection ring.
void paintSwatch(QPainter& painter, const QRectF& box, double diameter, const QColor& color, double borderAlpha,
                 const std::optional<QColor>& ring, double ringWidth)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = box.center();
    const QRectF disc(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * borderAlpha)), 0.5));
    painter.drawEllipse(disc.adjusted(0.25, 0.25, -0.25, -0.25));
    if (ring) {
        // The ring's outer edge is 3 beyond the disc on each side and its pen is drawn inwards. A
        // disc of 17 thus needs 23, just swatchBox, and one of 22 needs 28, just gridBox, so a
        // larger disc needs a larger box or the ring is clipped.
        const QRectF outer = disc.adjusted(-3, -3, 3, 3);
        painter.setPen(QPen(*ring, ringWidth));
        painter.drawEllipse(outer.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }
}

void paintToolIcon(QPainter& painter, const QRectF& box, const QString& symbol, bool selected, const QColor& tint,
                   Theme::Appearance look)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(box.center() - QPointF(toolBox / 2.0, toolBox / 2.0), QSizeF(toolBox, toolBox));
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent().resolve(look));
        painter.drawEllipse(square);
    }
    // The symbol turns white on the accent disc, since the tint is meant for the bare background
    // and need not stand out there.
    Icons::paint(painter, square, symbol, 11, selected ? QColor(Qt::white) : tint);
}

// Tells assistive technology what the plain widget interface leaves out: the button's value,
// whether it is selected, and its second action. It reads these from the button at each query, so
// nothing here has to be kept in step.
class InkButtonAccessible : public QAccessibleWidget {
public:
    explicit InkButtonAccessible(InkButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return button()->accessibleValue();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selected = button()->selected();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        // The second action is listed only once it has a name, so an action set with an empty name
        // stays hidden here.
        if (!button()->extraActionName().isEmpty())
            names << button()->extraActionName();
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
        else if (name == button()->extraActionName())
            button()->runExtraAction();
    }

private:
    InkButton* button() const { return static_cast<InkButton*>(widget()); }
};

// Matches by class name because the factory is called for objects of many kinds. The cast holds
// for both names, as InkPalette is an InkButton; null leaves every other class to the other
// factories. A new subclass with its own name can be added here in the same way.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("InkButton") || className == QLatin1String("InkPalette"))
        return new InkButtonAccessible(static_cast<InkButton*>(object));
    return nullptr;
}

void installAccessibility()
{
    // The static's initialiser runs once, at the first button built, so later buttons do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

InkButton::InkButton(QSize size, Painter painter, QWidget* parent)
    : QAbstractButton(parent), m_size(size), m_painter(std::move(painter))
{
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setCursor(Qt::ArrowCursor);
}

void InkButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void InkButton::setExtraAction(const QString& name, std::function<void()> action)
{
    m_extraName = name;
    m_extraAction = std::move(action);
}

void InkButton::runExtraAction()
{
    if (m_extraAction)
        m_extraAction();
}

// Sets the function that makes the menu and whether a press or a held press opens it. The timer is
// made at the first call with onHold and kept, so a later call swaps the builder without
// connecting the timeout twice.
void InkButton::setMenuBuilder(std::function<QMenu*(QWidget*)> build, bool onHold)
{
    m_buildMenu = std::move(build);
    m_menuOnHold = onHold;
    if (onHold && !m_hold) {
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(holdMs);
        connect(m_hold, &QTimer::timeout, this, [this] {
            // Marked before the menu opens, so the release that ends this hold is taken for the
            // end of the hold and not for a click. The button is also raised here, or it would
            // stay drawn as pressed under the menu.
            m_held = true;
            setDown(false);
            openMenu();
        });
    }
}

void InkButton::openMenu()
{
    if (!m_buildMenu)
        return;
    // A new menu is built at each opening, so its check marks show the tool as it is now, and it
    // deletes itself when closed. The builder may return null, and then nothing opens.
    QMenu* menu = m_buildMenu(this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    // popup returns at once, so code after this call runs while the menu is still open.
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void InkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_painter)
        m_painter(painter, QRectF(rect()), *this);
    // Only where the row takes the keyboard (a note's drawing) does a button ever have it.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusMark(painter, QRectF(rect()), std::min(width(), height()) / 2.0, Theme::appearanceOf(this));
    }
}

void InkButton::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad flag; without this mask it would not count as an
    // unmodified key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The keyboard's press and hold: Space or Return opens a menu that a press opens, the menu
    // key or Shift+F10 one that a held press opens.
    const bool press = modifiers == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    const bool hold = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    // A button whose menu needs a hold still clicks on Space or Return, while the menu key and
    // Shift+F10 open either kind of menu.
    if (m_buildMenu && ((press && !m_menuOnHold) || hold)) {
        openMenu();
        event->accept();
        return;
    }
    // Return and Enter click at once. Space is left to QAbstractButton, which shows the button
    // pressed and clicks when the key is released.
    if (press && event->key() != Qt::Key_Space) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void InkButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_buildMenu) {
        // A menu that opens on press takes the press for itself; the base class never sees it, so
        // no click follows.
        if (!m_menuOnHold) {
            openMenu();
            event->accept();
            return;
        }
        // Cleared at each new press, so a mark left by a hold whose release never arrived here
        // cannot swallow this click.
        m_held = false;
        m_hold->start();
    }
    QAbstractButton::mousePressEvent(event);
}

void InkButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release before the timer fires ends the hold, and the press goes on as an ordinary click.
    if (m_hold && m_hold->isActive())
        m_hold->stop();
    if (m_held) {
        // The held press opened the menu; releasing it is no click.
        m_held = false;
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Passes no painter, because paintEvent is overridden below and does not call one.
InkPalette::InkPalette(QWidget* parent)
    : InkButton(QSize(swatchBox, swatchBox), nullptr, parent)
{
    setToolTip(QStringLiteral("Colours"));
    setAccessibleName(QStringLiteral("Colours"));
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
}

void InkPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QRectF wheel(centre.x() - 8.5, centre.y() - 8.5, 17, 17);
    QConicalGradient colours(centre, 0);
    // The first and last colours are the same, so the wheel closes without a seam. The seven stops
    // lie at i / 6: the second at 1/6, the last at 1.
    const QList<QColor> stops{QColor(0xFF3B30), QColor(0xFF9500), QColor(0xFFCC00), QColor(0x34C759),
                              QColor(0x0A84FF), QColor(0xAF52DE), QColor(0xFF3B30)};
    for (qsizetype i = 0; i < stops.size(); ++i)
        colours.setColorAt(double(i) / double(stops.size() - 1), stops[i]);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(colours), 3.5));
    // The pen is 3.5 wide, so an inset of half that keeps the wheel's outer edge at 17 and leaves
    // a hole of 10. The dot below is 17 - 10 = 7 wide and so keeps a gap of 1.5 all round.
    painter.drawEllipse(wheel.adjusted(1.75, 1.75, -1.75, -1.75));
    if (showsDot()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(inkOf(ink, paper));
        painter.drawEllipse(wheel.adjusted(5, 5, -5, -5));
    }
    if (ringed()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(tint, 1.5));
        // Outer edge at 17 + 6 = 23, the full box, to match the ring around a selected swatch of
        // the row.
        painter.drawEllipse(wheel.adjusted(-3 + 0.75, -3 + 0.75, 3 - 0.75, 3 - 0.75));
    }
    if (hasFocus())
        paintFocusMark(painter, QRectF(rect()), std::min(width(), height()) / 2.0, Theme::appearanceOf(this));
}

// True when the ink is none of the quick swatches, so no swatch in the row could show it. The
// comparison is on the exact stored colour, not the one shown on dark paper.
bool InkPalette::isCustom() const
{
    const QList<InkTool::Swatch>& quick = InkTool::swatches();
    return std::none_of(quick.begin(), quick.end(), [this](const InkTool::Swatch& s) { return s.color == ink; });
}

// The palette's ink is a plain field that updates nothing by itself; whoever changes it calls this
// afterwards to renew the accessible value and the picture.
void InkPalette::refresh()
{
    setAccessibleValue(InkTool::colourName(ink));
    update();
}

// Opens or closes the grid, and does nothing if it is already so. Each opening builds a new card
// that deletes itself on closing, so the selected state of its buttons is set just once, from the
// ink at that moment.
void InkPalette::setOpen(bool open)
{
    if (!open) {
        if (m_grid)
            m_grid->close();
        return;
    }
    if (isOpen())
        return;
    auto* grid = new GridCard(this);
    grid->setAttribute(Qt::WA_DeleteOnClose);
    grid->setAccessibleName(QStringLiteral("Colours"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(gridInset, gridInset, gridInset, gridInset);
    layout->setSpacing(gridSpacing);
    // Quick swatches come first, so the grid starts with the row's colours and in the row's order.
    const QList<InkTool::Swatch> all = InkTool::swatches() + InkTool::moreSwatches();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const InkTool::Swatch swatch = all[i];
        auto* button = new InkButton(QSize(gridBox, gridBox),
            [this, color = swatch.color](QPainter& painter, const QRectF& box, const InkButton&) {
                // Ink and paper are read from the palette at each paint, so an open grid follows a
                // change of either once it is repainted; only the button's own colour is fixed.
                const std::optional<QColor> ring = color == ink
                    ? std::optional<QColor>(Theme::accent().resolve(Theme::appearanceOf(this))) : std::nullopt;
                paintSwatch(painter, box, 22, inkOf(color, paper), 0.25, ring, 2);
            },
            grid);
        button->setToolTip(swatch.name);
        button->setAccessibleName(swatch.name + QStringLiteral(" ink"));
        button->setSelected(swatch.color == ink);
        connect(button, &QAbstractButton::clicked, this, [this, grid, color = swatch.color] {
            if (pick)
                pick(color);
            // Closing deletes the card later, from the event loop, so the button whose click is
            // being handled outlives this call.
            grid->close();
        });
        // Fills row by row: index 7 goes to row 1, column 1, both counted from 0.
        layout->addWidget(button, int(i / gridColumns), int(i % gridColumns));
    }
    // The size must be settled before the card is centred. Six columns of 28, five gaps of 6 and
    // two insets of 12 make 222, so the left edge goes 111 left of the anchor.
    grid->adjustSize();
    // Below the button, centred on it.
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, height()));
    PopupPlacement::place(*grid, QPoint(anchor.x() - grid->width() / 2, anchor.y() + 4), anchor);
    m_grid = grid;
    grid->show();
}

// Builds all the buttons once, from left to right, and calls refresh last, because refresh uses
// the palette, highlighter, eraser and size buttons without a null check. The Clear and Remove
// buttons exist only if the host asks for them here, and the width sums test for them.
InkToolbar::InkToolbar(Host host, QWidget* parent) : QWidget(parent), m_host(std::move(host))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    // The row picks wide or compact from the width it is given, so it never sets its own minimum.
    m_row->setSizeConstraint(QLayout::SetNoConstraint);

    for (const InkTool::Swatch& swatch : InkTool::swatches()) {
        auto* button = new InkButton(QSize(swatchBox, swatchBox),
            [this, color = swatch.color](QPainter& painter, const QRectF& box, const InkButton& self) {
                // The ring follows the selected flag that refresh sets, not the ink, so no swatch
                // is ringed while the eraser is in use.
                const std::optional<QColor> ring = self.selected() ? std::optional<QColor>(tintColor()) : std::nullopt;
                paintSwatch(painter, box, 17, inkOf(color, m_paper), 0.3, ring, 1.5);
            },
            this);
        button->setToolTip(swatch.name + QStringLiteral(" ink"));
        button->setAccessibleName(swatch.name + QStringLiteral(" ink"));
        connect(button, &QAbstractButton::clicked, this, [this, color = swatch.color] { pickInk(color); });
        m_swatches << button;
        m_row->addWidget(button);
    }

    m_palette = new InkPalette(this);
    m_palette->pick = [this](quint32 color) { pickInk(color); };
    m_row->addWidget(m_palette);

    m_highlighter = new InkButton(QSize(toolBox, toolBox),
        [this](QPainter& painter, const QRectF& box, const InkButton& self) {
            paintToolIcon(painter, box, QStringLiteral("highlighter"), self.selected(), tintColor(), Theme::appearanceOf(this));
        },
        this);
    m_highlighter->setToolTip(QStringLiteral("Highlighter"));
    m_highlighter->setAccessibleName(QStringLiteral("Highlighter"));
    connect(m_highlighter, &QAbstractButton::clicked, this, &InkToolbar::toggleHighlighter);
    m_row->addWidget(m_highlighter);

    m_eraser = new InkButton(QSize(toolBox, toolBox),
        [this](QPainter& painter, const QRectF& box, const InkButton& self) {
            paintToolIcon(painter, box, QStringLiteral("eraser"), self.selected(), tintColor(), Theme::appearanceOf(this));
        },
        this);
    connect(m_eraser, &QAbstractButton::clicked, this, &InkToolbar::toggleEraser);
    // The name is empty only until the refresh at the end of the constructor sets the action again
    // with its real name.
    m_eraser->setExtraAction(QString(), [this] { setEraseWhole(!tool().eraseWhole); });
    // A click toggles the eraser and a hold opens this menu; the last argument asks for the hold.
    m_eraser->setMenuBuilder(
        [this](QWidget* parent) {
            auto* menu = new QMenu(parent);
            menu->addSection(QStringLiteral("Eraser"));
            auto* group = new QActionGroup(menu);
            const bool whole = tool().eraseWhole;
            for (const auto& [title, value] : {std::pair{QStringLiteral("Erase Whole Strokes"), true},
                                               std::pair{QStringLiteral("Erase Part of a Stroke"), false}}) {
                QAction* action = menu->addAction(title);
                action->setCheckable(true);
                action->setChecked(whole == value);
                group->addAction(action);
                // Connected to triggered, which setChecked does not emit, so marking the current
                // choice while building does not change the tool.
                connect(action, &QAction::triggered, this, [this, value = value] { setEraseWhole(value); });
            }
            return menu;
        },
        true);
    m_row->addWidget(m_eraser);

    m_size = new InkButton(QSize(toolBox, toolBox),
        [this](QPainter& painter, const QRectF& box, const InkButton&) {
            painter.setRenderHint(QPainter::Antialiasing);
            const double dot = InkTool::sizeDot(tool().size);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tintColor());
            painter.drawEllipse(box.center(), dot / 2, dot / 2);
        },
        this);
    // This menu opens on the press itself, so the size button has no click handler.
    m_size->setMenuBuilder(
        [this](QWidget* parent) {
            auto* menu = new QMenu(parent);
            menu->addSection(QStringLiteral("Size"));
            auto* group = new QActionGroup(menu);
            for (InkTool::Size size : InkTool::sizes()) {
                QAction* action = menu->addAction(InkTool::sizeName(size));
                action->setCheckable(true);
                action->setChecked(tool().size == size);
                group->addAction(action);
                connect(action, &QAction::triggered, this, [this, size] { setSize(size); });
            }
            return menu;
        },
        false);
    m_row->addWidget(m_size);

    if (m_host.canClear) {
        // compactWidth counts these 2 points as well; change both together.
        m_row->addSpacing(2);
        const QFont font = glyphFont();
        // Rounded up so the word is not clipped, plus 2 spare on each side: an advance of 27.3
        // gives 28 + 4 = 32.
        const int textWidth = qCeil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Clear"))) + 4;
        m_clear = new InkButton(QSize(textWidth, toolBox),
            [this, font](QPainter& painter, const QRectF& box, const InkButton&) {
                painter.setFont(font);
                painter.setPen(tintColor());
                painter.drawText(box, Qt::AlignCenter, QStringLiteral("Clear"));
            },
            this);
        m_clear->setText(QStringLiteral("Clear"));
        m_clear->setAccessibleName(QStringLiteral("Clear"));
        connect(m_clear, &QAbstractButton::clicked, this, [this] {
            if (m_host.clear)
                m_host.clear();
        });
        m_row->addWidget(m_clear);
    }
    if (m_host.remove) {
        m_remove = new InkButton(QSize(toolBox, toolBox),
            [this](QPainter& painter, const QRectF& box, const InkButton&) {
                painter.setRenderHint(QPainter::Antialiasing);
                Icons::paint(painter, box, QStringLiteral("trash"), 11, tintColor());
            },
            this);
        m_remove->setToolTip(QStringLiteral("Remove Drawing"));
        m_remove->setAccessibleName(QStringLiteral("Remove drawing"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (m_host.remove)
                m_host.remove();
        });
        m_row->addWidget(m_remove);
    }
    // The stretch takes up any spare width, so the buttons stay together at the start of the row.
    m_row->addStretch(1);
    refresh();
}

QColor InkToolbar::tintColor() const
{
    return m_host.tint.resolve(Theme::appearanceOf(this));
}

// Takes over a colour chosen elsewhere, so the host is not called back; a pick made in the row
// goes through pickInk, which does tell it.
void InkToolbar::setInk(quint32 ink)
{
    m_ink = ink;
    refresh();
}

void InkToolbar::setTint(const Theme::DynamicColor& tint)
{
    m_host.tint = tint;
    refresh();
    // The buttons read the tint as they paint.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void InkToolbar::setPaper(InkRenderer::Paper paper)
{
    if (paper == m_paper)
        return;
    m_paper = paper;
    // The palette keeps its own copy of the paper, which its dot and the grid's buttons draw with,
    // so it is set before the repaints.
    m_palette->paper = paper;
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

// Brings every button in line with the tool and the ink. Each setter and handler that changes one
// of them ends here, so a new piece of state that shows in the row should be applied here too.
void InkToolbar::refresh()
{
    const InkTool current = tool();
    const bool erasing = current.mode == InkTool::Mode::eraser;
    // Button i stands for swatch i, because the constructor made the buttons in the order of this
    // list.
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches[i]->setSelected(!erasing && InkTool::swatches()[i].color == m_ink);
    // The fields are filled before ringed and refresh are called, so both work with the new state.
    // showsInk is set only in the compact row, where the swatches are hidden.
    m_palette->ink = m_ink;
    m_palette->picking = !erasing;
    m_palette->showsInk = !m_wide;
    m_palette->tint = tintColor();
    m_palette->setSelected(m_palette->ringed());
    m_palette->refresh();

    m_highlighter->setSelected(current.mode == InkTool::Mode::highlighter);

    m_eraser->setSelected(erasing);
    m_eraser->setToolTip(current.eraseWhole ? QStringLiteral("Eraser: whole strokes (click and hold for options)")
                                            : QStringLiteral("Eraser: part of a stroke (click and hold for options)"));
    m_eraser->setAccessibleName(current.eraseWhole ? QStringLiteral("Eraser, whole strokes")
                                                   : QStringLiteral("Eraser, part of a stroke"));
    m_eraser->setAccessibleValue(erasing ? QStringLiteral("On") : QStringLiteral("Off"));
    // The name offers the opposite of the current setting: with eraseWhole true it reads "Erase
    // part of a stroke instead". The action looks up the tool when it runs, not when it is set
    // here.
    m_eraser->setExtraAction(current.eraseWhole ? QStringLiteral("Erase part of a stroke instead")
                                                : QStringLiteral("Erase whole strokes instead"),
                             [this] { setEraseWhole(!tool().eraseWhole); });

    const QString sizeName = InkTool::sizeName(current.size);
    m_size->setToolTip(QStringLiteral("Size: ") + sizeName);
    m_size->setAccessibleName(QStringLiteral("Size, ") + sizeName);
    update();
    for (QWidget* child : findChildren<InkButton*>(Qt::FindDirectChildrenOnly))
        child->update();
}

// The smallest width that holds the row without its swatches. Four buttons have three gaps between
// them: 23 + 3 * 20 = 83, plus three times the spacing. A new button in the row must be added
// here.
int InkToolbar::compactWidth() const
{
    // The colour button, the highlighter, the eraser and the size, then "Clear" after 2 more points.
    int width = swatchBox + 3 * toolBox + 3 * spacing;
    if (m_clear)
        width += spacing + 2 + m_clear->sizeHint().width();
    if (m_remove)
        width += spacing + toolBox;
    return width;
}

// Each swatch adds its box and one gap. The sum does not look at which swatches are visible, so
// hiding them does not move the limit and the row cannot flip back and forth at one width.
int InkToolbar::wideWidth() const
{
    return compactWidth() + int(m_swatches.size()) * (swatchBox + spacing);
}

QSize InkToolbar::sizeHint() const
{
    return QSize(wideWidth(), swatchBox);
}

// Reports the compact width, so a parent layout may shrink the row below its preferred width and
// make it drop the swatches.
QSize InkToolbar::minimumSizeHint() const
{
    return QSize(compactWidth(), swatchBox);
}

void InkToolbar::resizeEvent(QResizeEvent* event)
{
    // A width of exactly wideWidth already counts as wide, so the row shows its swatches at its
    // own size hint.
    setWide(width() >= wideWidth());
    QWidget::resizeEvent(event);
}

void InkToolbar::changeEvent(QEvent* event)
{
    // The palette holds a tint already resolved to a plain colour, so it must be resolved again
    // when the appearance changes.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void InkToolbar::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    for (InkButton* swatch : m_swatches)
        swatch->setVisible(wide);
    // Hiding or showing the swatches also changes what the colour button has to show.
    refresh();
}

// Every change of tool made in the row passes through here. The host gets the whole changed tool
// first, and refresh then asks for the current tool again instead of relying on the argument.
void InkToolbar::setTool(const InkTool& changed)
{
    if (m_host.setTool)
        m_host.setTool(changed);
    refresh();
}

void InkToolbar::pickInk(quint32 ink)
{
    if (m_host.setInk)
        m_host.setInk(ink);
    // Set before the branches below, since both lead to a refresh that reads it. Only one of them
    // runs, so a pick refreshes the row once.
    m_ink = ink;
    InkTool current = tool();
    // Picking a colour means drawing with it; the highlighter stays a highlighter.
    if (current.mode == InkTool::Mode::eraser) {
        current.mode = InkTool::Mode::pen;
        setTool(current);
    } else {
        refresh();
    }
}

// Switches between highlighter and pen; from the eraser it goes to the highlighter. The earlier
// mode is not remembered, so switching off always gives the pen.
void InkToolbar::toggleHighlighter()
{
    InkTool current = tool();
    current.mode = current.mode == InkTool::Mode::highlighter ? InkTool::Mode::pen : InkTool::Mode::highlighter;
    setTool(current);
}

// Works as toggleHighlighter does: a highlighter that was in use before erasing does not come
// back, the pen does.
void InkToolbar::toggleEraser()
{
    InkTool current = tool();
    current.mode = current.mode == InkTool::Mode::eraser ? InkTool::Mode::pen : InkTool::Mode::eraser;
    setTool(current);
}

// Changes only how the eraser works, not the mode, so choosing from the eraser's menu while
// drawing leaves the pen or highlighter in hand.
void InkToolbar::setEraseWhole(bool whole)
{
    InkTool current = tool();
    current.eraseWhole = whole;
    setTool(current);
}

// Keeps the mode and the eraser setting, since only the size in the copied tool is replaced.
void InkToolbar::setSize(InkTool::Size size)
{
    InkTool current = tool();
    current.size = size;
    setTool(current);
}
