/*
 * Builds and runs a pad's name tab: a row of swatch, name, sheet count and buttons laid over a
 * background that drags the window. The pad is held by identifier and looked up for each use, so a
 * handler that finds it gone does nothing. Clicks change the pad through the model's operations,
 * and refresh copies the pad's state back into the widgets. Hover and renaming live in the shared
 * PanelUI, whose signals drive updateButtons and renamingChanged. A rename starts when that flag
 * is set and ends in commitName, which clears the flag before it stores the name.
 */
#include "Pads/PadTab.h"

#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "Pads/PadEffects.h"
#include "Pads/PadMenus.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/DeskWindows.h"
#include "UI/DragBar.h"
#include "UI/FloatingPanel.h"
#include "UI/GlassSurface.h"
#include "UI/Icons.h"
#include "UI/MenuAnchor.h"
#include "UI/PanelUI.h"
#include "UI/Theme.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace {

// Compared with the pad's name when renaming starts: a pad still called this opens with an empty
// field instead of text to delete first.
const QString untitled = QStringLiteral("Untitled pad");
// Shown by the name bar for a pad without a name and by the empty field, so the two read alike.
const QString namePlaceholder = QStringLiteral("Name this pad");

// Made on the first call, not at program start, because fonts need the application object.
// Measuring, eliding and painting share it; with different fonts the name would be cut at the
// wrong width.
const QFont& tabFont()
{
    static const QFont font = Theme::systemFont(12.5, QFont::DemiBold);
    return font;
}

const QFont& countFont()
{
    // The system face's digits are of one width already, so the pill keeps its size.
    static const QFont font = Theme::systemFont(10.5, QFont::DemiBold);
    return font;
}

} // namespace

TabButton::TabButton(const QString& symbol, const QString& help, bool filled, QWidget* parent)
    : QAbstractButton(parent), m_filled(filled)
{
    setFixedSize(22, 22);
    setCursor(Qt::ArrowCursor);
    // A click leaves the keyboard focus where it is, so pressing a button does not by itself end a
    // rename through the field's focus loss.
    setFocusPolicy(Qt::NoFocus);
    set(symbol, help);
}

void TabButton::set(const QString& symbol, const QString& help)
{
    // refresh calls this whether or not anything changed; equal values return here without a
    // repaint.
    if (symbol == m_symbol && help == toolTip())
        return;
    m_symbol = symbol;
    setToolTip(help);
    setAccessibleName(help);
    update();
}

void TabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const QRectF box(rect());
    // A filled button keeps its fill under the pointer; the hover fill is for the others.
    if (m_filled || m_hover)
        painter.fillPath(Theme::continuousRoundedRect(box, 7), (m_filled ? Theme::controlFill() : Theme::hoverFill()).resolve(look));
    const QColor ink = (m_filled || m_hover ? Theme::text() : Theme::textSecondary()).resolve(look);
    Icons::paint(painter, box, m_symbol, 11.5, ink);
}

void TabButton::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void TabButton::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

// The top sheet's colour with its hard edge shadow.
class PadTab::Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(12, 12);
        // Presses fall through to the drag background beneath, so the pad can be dragged by its
        // swatch as well.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(PaperColor color)
    {
        if (color != m_color) {
            m_color = color;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The paper is 10 wide and its shadow is shifted by 1.5, so the drawing ends at 11.5,
        // inside the widget's 12.
        const QRectF box(0, 0, 10, 10);
        painter.fillPath(Theme::continuousRoundedRect(box.translated(1.5, 1.5), 3),
            edgeColor(m_color).resolve(Theme::appearanceOf(this)));
        const QPainterPath shape = Theme::continuousRoundedRect(box, 3);
        painter.fillPath(shape, swatchColor(m_color));
        painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
        // The outline is 0.5 wide and centred on its path. Pulled in by 0.25, it stays within the
        // paper's edge.
        painter.drawPath(Theme::continuousRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 2.75));
    }

private:
    PaperColor m_color = PaperColor::lemon;
};

// The name on one line, cut at its tail; it moves the pad like the rest of the tab.
class PadTab::NameBar : public DragBarView {
public:
    explicit NameBar(QWidget* parent) : DragBarView(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(20);
    }
    void setText(const QString& text, bool placeholder)
    {
        m_text = text;
        m_placeholder = placeholder;
        // The size hint depends on the text, so the layout has to be told to ask for it again; a
        // repaint alone would leave the old width.
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Rounded up, plus one spare pixel, so that a name with enough room is not elided over a
        // fraction: an advance of 63.2 asks for 65.
        return {int(std::ceil(QFontMetricsF(tabFont()).horizontalAdvance(m_text))) + 1, 20};
    }
    // Lets the row squeeze a long name far below its full width; paintEvent then shortens it with
    // an ellipsis.
    QSize minimumSizeHint() const override { return {12, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(tabFont());
        const Theme::Appearance look = Theme::appearanceOf(this);
        painter.setPen((m_placeholder ? Theme::textTertiary() : Theme::text()).resolve(look));
        const QString shown = QFontMetricsF(tabFont()).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
    bool m_placeholder = false;
};

// The number of sheets on a capsule; a click collapses or expands the pad.
class PadTab::CountPill : public QAbstractButton {
public:
    explicit CountPill(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(countFont());
        // The 12 leaves 6 at either end for the round caps: a text 6.4 wide gives a pill 19 wide.
        // The height is the font's plus 2.
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 12)), int(std::ceil(metrics.height() + 2))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance look = Theme::appearanceOf(this);
        const QRectF box(rect());
        // A radius of half the height turns the rectangle into a capsule.
        painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2), Theme::controlFill().resolve(look));
        painter.setFont(countFont());
        painter.setPen(Theme::textSecondary().resolve(look));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// Builds the row, wires the handlers, then fills it through refresh. The model and the PanelUI are
// kept as references and must outlive the tab.
PadTab::PadTab(AppModel& model, const QUuid& padID, PanelUI& ui, QWidget* parent)
    : QWidget(parent), m_padID(padID), m_model(model), m_ui(ui)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(tabFont());
    setFixedHeight(height);

    // The background moves the window; everything in the row lies over it.
    m_background = new DragBarView(this);
    DragBar background;
    background.onBegin = [this] { beginTabDrag(); };
    background.onEnd = [this](QPointF, bool) { endTabDrag(); };
    // The background and the name share the drag handlers but not the double click: here it
    // collapses or expands the pad, on the name it starts a rename.
    background.onDoubleClick = [this] {
        AppModel& model = m_model;
        if (Pad* found = pad())
            model.padOps().setPadCollapsed(*found, !found->collapsed());
    };
    background.apply(*m_background);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 3, 0);
    row->setSpacing(7);
    m_swatch = new Swatch(this);
    row->addWidget(m_swatch, 0, Qt::AlignVCenter);

    m_nameBar = new NameBar(this);
    DragBar name;
    name.onBegin = [this] { beginTabDrag(); };
    name.onEnd = [this](QPointF, bool) { endTabDrag(); };
    name.onDoubleClick = [this] { m_ui.setRenaming(true); };
    name.apply(*m_nameBar);
    row->addWidget(m_nameBar, 0, Qt::AlignVCenter);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(namePlaceholder);
    m_field->setFrame(false);
    m_field->setFont(tabFont());
    m_field->setTextMargins(4, 0, 4, 0);
    m_field->setFixedHeight(20);
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->hide();
    // The filter sees the field's Escape and focus loss, for which QLineEdit has no signal that
    // fits; Return comes through returnPressed.
    m_field->installEventFilter(this);
    // textEdited fires for typing but not for setText, so renamingChanged has to fill m_name
    // itself when it fills the field.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_name = text; });
    connect(m_field, &QLineEdit::returnPressed, this, &PadTab::commitName);
    // The stretch factor gives the field the row's spare width while it is shown. It starts
    // hidden, and a hidden widget takes no room.
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    m_pill = new CountPill(this);
    connect(m_pill, &QAbstractButton::clicked, this, [this] {
        if (Pad* found = pad())
            m_model.padOps().setPadCollapsed(*found, !found->collapsed());
    });
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    // Only what the name leaves: a stretch factor here would take room from a long name or the field.
    row->addStretch(0);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_newSheet = new TabButton(QStringLiteral("plus"), QStringLiteral("New sheet on top"), false, this);
    connect(m_newSheet, &QAbstractButton::clicked, this, [this] {
        if (Pad* found = pad())
            m_model.stickyOps().addSheet(*found);
    });
    m_spread = new TabButton(QStringLiteral("square.grid.2x2"), QStringLiteral("Spread out"), false, this);
    connect(m_spread, &QAbstractButton::clicked, this, [this] {
        if (Pad* found = pad())
            m_model.padOps().setPadSpread(*found, !found->spread());
    });
    m_collapse = new TabButton(QStringLiteral("chevron.up"), QStringLiteral("Collapse to the name tab"), true, this);
    connect(m_collapse, &QAbstractButton::clicked, this, [this] {
        if (Pad* found = pad())
            m_model.padOps().setPadCollapsed(*found, !found->collapsed());
    });
    m_more = new MenuAnchor(QStringLiteral("Pad menu"), this);
    m_more->setFixedSize(22, 22);
    m_more->setToolTip(QStringLiteral("More"));
    m_more->paint = [this](QPainter& painter, const QRect& box, bool) {
        Icons::paint(painter, QRectF(box), QStringLiteral("ellipsis"), 11.5, Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    };
    // The menu is built anew for each opening, so its titles fit the pad's current flags.
    m_more->action = [this](MenuAnchor& anchor) {
        const Pad* found = pad();
        if (!found)
            return;
        QMenu* menu = PadMenus::moreMenu(m_model, *found, &anchor);
        // popup returns at once while the menu is still open, so it cannot be deleted here; it
        // deletes itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(anchor.menuPoint(4));
    };
    // The casts give the braced list one element type, without which the loop does not compile.
    for (QWidget* button : {static_cast<QWidget*>(m_newSheet), static_cast<QWidget*>(m_spread),
             static_cast<QWidget*>(m_collapse), static_cast<QWidget*>(m_more)})
        buttons->addWidget(button);
    row->addLayout(buttons);

    connect(&m_ui, &PanelUI::hoveredChanged, this, &PadTab::updateButtons);
    connect(&m_ui, &PanelUI::renamingChanged, this, &PadTab::renamingChanged);
    refresh();
    // The rename flag may have been set before this tab was connected; its signal is then missed,
    // so the state is taken up by hand.
    if (m_ui.renaming())
        renamingChanged();
}

// Null once the model no longer has the pad. Callers check this and do not keep the pointer.
Pad* PadTab::pad() const
{
    return m_model.pad(m_padID);
}

DragBarView* PadTab::nameBar() const
{
    return m_nameBar;
}

QAbstractButton* PadTab::countPill() const
{
    return m_pill;
}

// Gives the full text, not the elided one, and the placeholder when the pad has no name.
QString PadTab::shownName() const
{
    return m_nameBar->text();
}

// Copies the pad's state into the row. With the pad gone it returns early and the widgets keep
// what they last showed. m_collapsed is stored here for updateButtons, so it has to be set before
// the call at the end.
void PadTab::refresh()
{
    AppModel& model = m_model;
    const Pad* found = pad();
    if (!found)
        return;
    const QList<Sticky*> sheets = model.sheets(*found);
    // The first sheet is the top one. A pad without sheets falls back to lemon, since first() on
    // an empty list is not allowed.
    m_swatch->setColor(sheets.isEmpty() ? PaperColor::lemon : sheets.first()->color());
    const QString name = found->name();
    m_nameBar->setText(name.isEmpty() ? namePlaceholder : name, name.isEmpty());
    m_collapsed = found->collapsed();
    m_pill->setText(QString::number(sheets.size()));
    m_pill->setToolTip(m_collapsed ? QStringLiteral("Show the sheets") : QStringLiteral("Collapse to the name tab"));
    m_pill->updateGeometry();
    m_spread->set(found->spread() ? QStringLiteral("square.stack") : QStringLiteral("square.grid.2x2"),
        found->spread() ? QStringLiteral("Stack") : QStringLiteral("Spread out"));
    m_collapse->set(m_collapsed ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"),
        m_collapsed ? QStringLiteral("Expand (show the sheets)") : QStringLiteral("Collapse to the name tab"));
    // The two-argument arg fills both places in one pass, so a name that itself contains %2 is
    // left as it is. A pad called Errands with three sheets reads "Pad Errands, 3 sheets".
    QString label = sheets.size() == 1 ? QStringLiteral("Pad %1, 1 sheet").arg(name)
                                       : QStringLiteral("Pad %1, %2 sheets").arg(name, QString::number(sheets.size()));
    if (m_collapsed)
        label += QStringLiteral(", collapsed");
    setAccessibleName(label);
    updateButtons();
}

void PadTab::updateButtons()
{
    // Hidden buttons keep their place, so the row never shifts as the pointer comes and goes;
    // while the pad is renamed they are away and the name field has their room.
    const bool renaming = m_ui.renaming();
    // A collapsed pad shows its buttons without hover. Renaming outweighs both.
    const bool shown = (m_ui.hovered() || m_collapsed) && !renaming;
    for (QWidget* button : {static_cast<QWidget*>(m_newSheet), static_cast<QWidget*>(m_spread), static_cast<QWidget*>(m_more)}) {
        QSizePolicy policy = button->sizePolicy();
        // The wanted value is the opposite of renaming, so equality means the policy is out of
        // date. Setting it just then spares the row a new layout on every hover change.
        if (policy.retainSizeWhenHidden() == renaming) {
            policy.setRetainSizeWhenHidden(!renaming);
            button->setSizePolicy(policy);
        }
        button->setVisible(shown);
    }
    // The collapse button is not part of the loop and stays in view, during a rename too.
    m_collapse->setVisible(true);
}

// Swaps the name bar and the field to match the flag. Ending a rename leaves m_name untouched,
// because commitName still needs it after this has run.
void PadTab::renamingChanged()
{
    updateButtons();
    if (!m_ui.renaming()) {
        m_field->hide();
        m_nameBar->show();
        return;
    }
    const Pad* found = pad();
    m_name = found && found->name() != untitled ? found->name() : QString();
    m_field->setText(m_name);
    m_nameBar->hide();
    m_field->show();
    // The field takes the keyboard on the next turn, once it is on screen.
    QTimer::singleShot(0, m_field, [field = m_field, this] {
        // The rename may have ended before this turn came; without the check a hidden field would
        // be given the focus.
        if (!m_ui.renaming())
            return;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

void PadTab::commitName()
{
    // Return, Escape and focus loss all lead here, and one rename can cause more than one of them.
    // The first clears the flag; later calls stop at this check.
    if (!m_ui.renaming())
        return;
    // Cleared before the name is stored: this hides the field, whose loss of focus calls
    // commitName again, and that inner call has to find the rename over.
    m_ui.setRenaming(false);
    AppModel& model = m_model;
    if (Pad* found = pad())
        model.padOps().renamePad(*found, m_name);
    refresh();
}

// Marks the pad as dragged and brings it to the front. endTabDrag must follow to clear the mark;
// both do nothing without desk windows.
void PadTab::beginTabDrag()
{
    DeskWindows* desk = DeskWindows::of(m_model);
    if (!desk)
        return;
    desk->setDragging(m_padID);
    m_model.deskOps().bringToFront(m_padID);
}

void PadTab::endTabDrag()
{
    DeskWindows* desk = DeskWindows::of(m_model);
    if (!desk)
        return;
    desk->setDragging(std::nullopt);
    // The frame is stored once, when the drag ends, not for each step of the movement.
    desk->storePadFrame(m_padID);
}

bool PadTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        // Escape keeps what was typed: it commits like Return. So does the field losing focus.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            commitName();
            // Consumed, so Escape reaches neither the field nor anything behind it.
            return true;
        }
        // Qt asks with this event before it tries shortcuts. Accepting it makes Escape arrive as
        // the key press handled above instead of firing a shortcut bound to it.
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        // Not consumed, unlike Escape: the field still has to handle its own loss of focus.
        if (event->type() == QEvent::FocusOut)
            commitName();
    }
    return QWidget::eventFilter(watched, event);
}

void PadTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The background is not in the layout, so it is fitted to the tab by hand and kept below the
    // row, where it gets the presses the other widgets leave.
    m_background->setGeometry(rect());
    m_background->lower();
}

void PadTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    // Cut to its paper, the window has nothing behind a translucent tab: it is drawn opaque.
    const auto* panel = qobject_cast<const FloatingPanel*>(window());
    // A window of another type gives a null panel and counts as not masked.
    const bool masked = panel && panel->isMasked();
    // Increased contrast goes first, even in a masked window. Otherwise masked means opaque, and
    // an unmasked window follows the two accessibility options.
    const GlassSurface::Look glassLook = masked && !options.increaseContrast()
        ? GlassSurface::Look::opaque
        : GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    GlassSurface::paint(painter, QRectF(rect()), 10, 0.35, look, glassLook);
    // The field's own background is transparent, so the tab paints the rounded fill behind it
    // while it is shown.
    if (m_field->isVisible()) {
        const QRectF field = QRectF(m_field->geometry());
        painter.fillPath(Theme::continuousRoundedRect(field, 4), Theme::controlFill().resolve(look));
    }
}

// Opens the context menu at the pointer, built from the pad's flags at this moment. The tab is its
// parent, so an open menu goes when the tab does; otherwise it deletes itself on closing.
void PadTab::contextMenuEvent(QContextMenuEvent* event)
{
    const Pad* found = pad();
    if (!found)
        return;
    QMenu* menu = PadMenus::contextMenu(m_model, *found, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
