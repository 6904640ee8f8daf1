/*
 * Shows one block of a note as a row and turns mouse, keyboard focus, drag, menu and accessibility
 * input into edits of the document. New data enters through setBlock, which rebuilds the child
 * widgets if the kind changed, refreshes them, places them and then emits heightChanged.
 * Measuring, placing and painting share contentX, textRect and the constants below, so a change to
 * one spacing has to hold in all three. The row holds a copy of its block; edits go to the
 * EditorDoc by the block's id, and the copy changes only with the next setBlock.
 */
#include "BlockRow.h"

#include "BlockTextStyle.h"
#include "BlockTextView.h"
#include "DrawingBlockView.h"
#include "EditorDoc.h"
#include "SubProgress.h"
#include "Model/AppModel.h"
#include "UI/ActionItem.h"
#include "UI/AccessibilityOptions.h"
#include "UI/DragPayloads.h"
#include "UI/DrawnElementAccessible.h"
#include "UI/Icons.h"
#include "UI/Indicators.h"
#include "UI/RetireWidget.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

namespace {

// A to-do's check circle that marks itself while it has the keyboard: the accent ring on the open
// circle, a white one inside the filled accent circle.
class RowCheck : public CheckCircle {
public:
    using CheckCircle::CheckCircle;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base circle is drawn first so the focus ring lies on top of it.
        CheckCircle::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = this->on();
        painter.setPen(QPen(on ? QColor(Qt::white) : Theme::accent().resolve(Theme::appearanceOf(this)), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path. At inset 1 the ring covers 0 to 2 from the edge and
        // is not clipped; at inset 2 it covers 1 to 3, which leaves a rim of the filled circle
        // outside the white ring.
        const qreal inset = on ? 2 : 1;
        const qreal size = diameter();
        painter.drawEllipse(QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset));
    }
};

// Distance from the content back to the gutter's left edge. The two buttons take 2 * 20 = 40 of
// it, so 4 stay free before the content; with a lane of 48 the add button starts at x = 4.
constexpr int rowGutterOffset = 44;
constexpr QSize rowGutterButton(20, 22);
constexpr int rowCheckSize = 17;
constexpr int rowItemSpacing = 6;
// The line is painted 12 below the padding and is 1 thick, so 25 leaves 12 on both sides of it.
constexpr int rowDividerHeight = 25;
constexpr int calloutPadX = 12;
constexpr int calloutPadY = 10;
// The gap between the row's padding and the tinted box; calloutPadY is the space inside the box.
// Top and bottom each need both, in measuring as well as in painting.
constexpr int calloutOuter = 6;
constexpr int calloutIcon = 14;
constexpr int quoteInset = 12;
constexpr int databasePlaceholderHeight = 44;

// Space above the text of headings.
int rowTopPadding(BlockKind kind)
{
    switch (kind) {
    case BlockKind::heading:
        return 10;
    case BlockKind::subheading:
        return 6;
    case BlockKind::callout:
        return calloutOuter + calloutPadY;
    default:
        return 0;
    }
}

// Decides whether rebuild creates a text view. A kind that is not excluded here gets one.
bool rowHasText(BlockKind kind)
{
    return kind != BlockKind::divider && kind != BlockKind::database && kind != BlockKind::drawing;
}

// The row's named actions stand in for the gutter, whose add button and handle are elements of
// their own only while the pointer is over the row, as they are drawn only then.
class BlockRowAccessible : public QAccessibleWidget {
public:
    explicit BlockRowAccessible(BlockRow* row) : QAccessibleWidget(row, QAccessible::Row) {}
    // The gutter elements are registered by hand and are not child widgets, so they have to be
    // deleted here by id. An id of 0 means the element was never asked for.
    ~BlockRowAccessible() override
    {
        for (const QAccessible::Id id : m_gutter) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return BlockRow::dragTitle(row()->block());
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return BlockRow::accessibleActions(); }
    void doAction(const QString& name) override { row()->runAction(name); }

    // The gutter elements are counted after the child widgets: with two widgets the add button is
    // child 2 and the handle child 3. child and indexOfChild have to follow the same order and the
    // same hover condition.
    int childCount() const override { return QAccessibleWidget::childCount() + (row()->hovering() ? 2 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return row()->hovering() && index - widgets < 2 ? gutter(index - widgets) : nullptr;
    }
    // Compares only with gutter elements that already exist, so a lookup creates none. Once the
    // pointer has left, an element still exists but is no child, hence -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        for (int i = 0; i < 2; ++i) {
            if (m_gutter[i] && child == QAccessible::accessibleInterface(m_gutter[i]))
                return row()->hovering() ? widgets + i : -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    BlockRow* row() const { return static_cast<BlockRow*>(widget()); }
    // 0 the add button, 1 the handle.
    QAccessibleInterface* gutter(int which) const
    {
        // Created at the first request and kept until this interface goes. The spec holds
        // functions rather than values, so name, place and visibility are read from the row when
        // asked for and follow its indent and hover state.
        if (!m_gutter[which]) {
            BlockRow* owner = row();
            DrawnElementAccessible::Spec spec;
            spec.shown = [owner] { return owner->hovering(); };
            if (which == 0) {
                spec.name = [] { return QStringLiteral("Add block below"); };
                spec.help = [] { return QStringLiteral("Add block"); };
                spec.rect = [owner] { return owner->addButtonRect(); };
                spec.press = [owner] { owner->addBelow(); };
            } else {
                // The handle gets a role but no press function, as it is dragged and not clicked.
                spec.role = QAccessible::Grip;
                spec.name = [] { return QStringLiteral("Reorder"); };
                spec.help = [] { return QStringLiteral("Drag to move"); };
                spec.rect = [owner] { return owner->handleRect(); };
            }
            // child is const, but the element needs a non-const parent interface. The captured
            // pointer stays valid because the destructor deletes the elements along with this
            // object.
            auto* self = const_cast<BlockRowAccessible*>(this);
            m_gutter[which] = QAccessible::registerAccessibleInterface(
                new DrawnElementAccessible(owner, [self] { return self; }, std::move(spec)));
        }
        return QAccessible::accessibleInterface(m_gutter[which]);
    }

    mutable QAccessible::Id m_gutter[2] = {0, 0};
};

// Qt asks installed factories by class name, for every kind of object. Returning null leaves the
// others to the next factory; the cast is valid only behind the name check.
QAccessibleInterface* blockRowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("BlockRow"))
        return new BlockRowAccessible(static_cast<BlockRow*>(object));
    return nullptr;
}

} // namespace

// ---- BlockRow ----

BlockRow::BlockRow(EditorDoc& doc, const DatabaseBlockFactory& databases, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_databases(databases)
{
    setAcceptDrops(true);
    // Without tracking, move events would arrive only while a button is held, and mouseMoveEvent
    // could not restore the hover state.
    setMouseTracking(true);
    // A function-local static, so the factory is installed once with the first row and not again
    // for each further one.
    static const bool accessible = [] {
        QAccessible::installFactory(blockRowAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(120);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_gutterOpacity = value.toReal();
        // Only the strip left of the content shows the gutter, so a fade step leaves the rest of
        // the row unpainted.
        update(QRect(0, 0, contentX(), height()));
    });
}

QString BlockRow::placeholder(const BlockData& block)
{
    switch (block.kind) {
    case BlockKind::paragraph:
        return QStringLiteral("Type ‘/’ for blocks, [[ to link");
    case BlockKind::heading:
        return QStringLiteral("Heading");
    case BlockKind::subheading:
        return QStringLiteral("Subheading");
    case BlockKind::todo:
        return block.indent > 0 ? QStringLiteral("Subtask") : QStringLiteral("To-do  ·  Tab for subtask");
    case BlockKind::callout:
        return QStringLiteral("Callout");
    case BlockKind::quote:
        return QStringLiteral("Quote");
    default:
        return {};
    }
}

// Takes the first line only: "Milk\nEggs" gives "Milk". When that line is empty the kind's name is
// used, even if later lines hold text. The accessible name of the row comes from here too.
QString BlockRow::dragTitle(const BlockData& block)
{
    const QString line = block.text.section(u'\n', 0, 0);
    return line.isEmpty() ? EditorDoc::kindName(block.kind) : line;
}

// Only to-dos are indented, and a negative indent counts as 0. A to-do at indent 2 starts at 48 +
// 2 * 28 = 104.
int BlockRow::contentX() const
{
    return lane + (m_block.kind == BlockKind::todo ? std::max(0, m_block.indent) * indentStep : 0);
}

// Measured back from the content, so the gutter moves along with an indented to-do: with content
// at 104 the add button spans 60 to 80 and the handle 80 to 100.
QRect BlockRow::addButtonRect() const
{
    return QRect(QPoint(contentX() - rowGutterOffset, 3), rowGutterButton);
}

QRect BlockRow::handleRect() const
{
    return addButtonRect().translated(rowGutterButton.width(), 0);
}

void BlockRow::setBlock(const BlockData& block, std::optional<Checklist::Progress> progress)
{
    // The first call has to build even if the block's kind equals that of the default m_block,
    // hence m_built.
    const bool kindChanged = !m_built || block.kind != m_block.kind;
    const bool changed = block != m_block || progress != m_progress;
    // Compares with the old block, so it must come before the assignment below. Indent and pill
    // are left out because they change the text's width, which textHeight notices by itself.
    if (block.text != m_block.text || block.kind != m_block.kind || block.done != m_block.done)
        m_textHeight = {};
    m_block = block;
    m_progress = progress;
    if (kindChanged) {
        rebuild();
    } else if (!changed) {
        // An unchanged block causes no layout, repaint or signal, so setting every row again is
        // cheap.
        return;
    }
    if (m_text)
        m_text->update(m_doc, m_block, placeholder(m_block));
    if (m_check) {
        m_check->setOn(m_block.done);
        m_check->setAccessibleName(m_block.done ? QStringLiteral("Done") : QStringLiteral("Not done"));
    }
    // The pill exists only for a to-do that has progress. It has to be settled before place below,
    // as its width is taken from the text's.
    if (m_block.kind == BlockKind::todo && m_progress) {
        if (!m_pill) {
            m_pill = new SubProgress(this);
            connect(m_pill, &QAbstractButton::clicked, this, &BlockRow::toggleFolded);
            m_pill->show();
        }
        m_pill->set(*m_progress, m_block.folded);
    } else if (m_pill) {
        // The member is cleared at once, so that textRect and heightFor stop reserving room for
        // the pill.
        retireWidget(std::exchange(m_pill, nullptr));
    }
    if (m_database)
        m_database->setBlock(m_block);
    if (m_drawing)
        m_drawing->setBlockID(m_block.id);
    // Children are placed before the signal, so a listener finds the row already laid out for the
    // new block.
    place();
    update();
    Q_EMIT heightChanged();
}

void BlockRow::recycle()
{
    // Stopped before the opacity is reset; a running fade would set it again at its next step.
    m_fade->stop();
    m_hovering = false;
    m_gutterOpacity = 0;
    m_dropTarget = false;
    m_pressAt.reset();
}

void BlockRow::rebuild()
{
    m_built = true;
    // A block changes its kind from inside its own text view's key handling (a typed shortcut,
    // Return in the blocks menu, Backspace at the start): the old controls go once it returns.
    BlockTextView* oldText = m_text;
    if (oldText) {
        // Cuts the old view's signals to this row, so that one still to be deleted cannot trigger
        // place or heightChanged for the new content.
        oldText->disconnect(this);
        oldText->detach();
    }
    // The database or drawing view is retired through m_embedded, which points to the same widget
    // as m_database or m_drawing.
    for (QWidget* old : {static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_pill), m_embedded})
        retireWidget(old);
    // All are cleared before the new kind is built, since the branches below set only what that
    // kind needs. A leftover m_pill, for instance, would narrow the width that textRect gives just
    // below.
    m_text = nullptr;
    m_check = nullptr;
    m_pill = nullptr;
    m_embedded = nullptr;
    m_database = nullptr;
    m_drawing = nullptr;
    if (rowHasText(m_block.kind)) {
        m_text = new BlockTextView(this);
        // Measured once at the row's width before it has a text, so its first text is laid out at
        // that width rather than at a new view's own.
        m_text->heightForWidth(textRect(width()).width());
        connect(m_text, &BlockTextView::heightChanged, this, [this] {
            // The text can change its height at an unchanged width, which the cache cannot see, so
            // it is emptied before place measures again.
            m_textHeight = {};
            place();
            Q_EMIT heightChanged();
        });
        connect(m_text, &BlockTextView::caretMoved, this, &BlockRow::caretMoved);
        m_text->show();
        // The keyboard goes straight from the old view to the new one: the next key, even one
        // already queued, is typed into the block's new kind.
        if (oldText && oldText->hasFocus())
            m_text->setFocus(Qt::OtherFocusReason);
    }
    // Retired only after the focus check above, which needs to know whether the old view still has
    // the keyboard.
    retireWidget(oldText);
    if (m_block.kind == BlockKind::todo) {
        m_check = new RowCheck(m_block.done, rowCheckSize, Theme::accent(), Theme::textSecondary(), this);
        // Reached with Tab (Ctrl+Tab from the text before it, whose Tab indents), never by a click.
        m_check->setFocusPolicy(Qt::TabFocus);
        connect(m_check, &QAbstractButton::clicked, this, &BlockRow::tick);
        m_check->show();
    }
    // Without a factory no view is made; heightFor and paintEvent then fall back to the
    // placeholder box.
    if (m_block.kind == BlockKind::database && m_databases) {
        m_database = m_databases(m_doc.model(), m_doc, m_block, this);
        m_embedded = m_database;
    }
    if (m_block.kind == BlockKind::drawing) {
        m_drawing = new DrawingBlockView(m_doc, m_block.id, this);
        m_embedded = m_drawing;
    }
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    if (m_embedded)
        m_embedded->show();
}

// The returned height is 0, as the width must be known before the text can be measured; place
// fills it in. Widths are kept at 1 or more for very narrow rows.
QRect BlockRow::textRect(int width) const
{
    const int x = contentX();
    switch (m_block.kind) {
    case BlockKind::todo: {
        int right = width;
        // At width 600 and indent 0 the text starts at 48 + 17 + 6 = 71 and is 529 wide. A pill 40
        // wide moves the right limit to 554 and leaves 483.
        if (m_pill)
            right -= m_pill->sizeHint().width() + rowItemSpacing;
        return QRect(x + rowCheckSize + rowItemSpacing, padding, std::max(1, right - x - rowCheckSize - rowItemSpacing), 0);
    }
    case BlockKind::callout: {
        // Past the box's inner padding, the icon and a gap of 8: 48 + 12 + 14 + 8 = 82. At width
        // 600 that leaves 600 - 82 - 12 = 506 for the text.
        const int left = x + calloutPadX + calloutIcon + 8;
        return QRect(left, padding + rowTopPadding(m_block.kind), std::max(1, width - left - calloutPadX), 0);
    }
    case BlockKind::quote:
        return QRect(x + quoteInset, padding, std::max(1, width - x - quoteInset), 0);
    default:
        return QRect(x, padding + rowTopPadding(m_block.kind), std::max(1, width - x), 0);
    }
}

// Needs a text view, so callers check m_text first. One measurement is kept, for the last width
// asked; the initial width of -1 matches none that textRect gives, so the first call always
// measures.
int BlockRow::textHeight(int width) const
{
    // Measuring lays the text out again; the list asks every row at each change anywhere.
    if (m_textHeight.width != width)
        m_textHeight = {width, m_text->heightForWidth(width)};
    return m_textHeight.height;
}

int BlockRow::heightFor(int width) const
{
    int content = 0;
    if (m_text) {
        content = rowTopPadding(m_block.kind) + textHeight(textRect(width).width());
        // The space below the text, equal to what rowTopPadding adds above it: 10 inside the box
        // and 6 outside.
        if (m_block.kind == BlockKind::callout)
            content += calloutPadY + calloutOuter;
        if (m_block.kind == BlockKind::todo) {
            // The check circle sits 2 below the padding, so even a very low text needs 17 + 2 = 19
            // to keep it inside the row. The pill has the same offset.
            content = std::max(content, rowCheckSize + 2);
            if (m_pill)
                content = std::max(content, m_pill->sizeHint().height() + 2);
        }
    } else if (m_block.kind == BlockKind::divider) {
        content = rowDividerHeight;
    } else if (m_embedded) {
        // Must be the width that place gives the embedded view, or its height would be measured
        // for another one.
        const int w = std::max(1, width - lane);
        content = m_embedded->hasHeightForWidth() ? m_embedded->heightForWidth(w) : m_embedded->sizeHint().height();
    } else {
        content = databasePlaceholderHeight;
    }
    return padding + content + padding;
}

// Works from the block alone, without creating a widget. A callout with one short line gives 4 +
// 16 + 19 + 16 = 55.
int BlockRow::estimateHeight(const BlockData& block, int width)
{
    switch (block.kind) {
    case BlockKind::divider:
        return padding * 2 + rowDividerHeight;
    case BlockKind::drawing:
        return padding * 2 + DrawingBlockView::blockHeight;
    case BlockKind::database:
        return padding * 2 + 160;
    default:
        break;
    }
    const BlockTextStyle::Metrics& metrics = BlockTextStyle::metrics(block.kind);
    // Average character widths are worked out once for all kinds, because building font metrics
    // for each estimate would be costly; 7 stands in for a kind not in the list.
    static const QHash<BlockKind, int> averages = [] {
        QHash<BlockKind, int> out;
        for (BlockKind kind : BlockKinds::all)
            out.insert(kind, std::max(1, QFontMetrics(BlockTextStyle::metrics(kind).font).averageCharWidth()));
        return out;
    }();
    // Takes 40 off beside the lane as a flat allowance, whatever the indent or pill. At width 648
    // and an average of 7 this is 560 / 7 = 80 characters a line.
    const int textWidth = std::max(40, width - lane - 40);
    const int perLine = std::max(1, textWidth / averages.value(block.kind, 7));
    int lines = 0;
    // Each line of the text wraps by itself and is rounded up: at 80 a line, 81 characters count
    // as (81 + 79) / 80 = 2 lines. An empty line gives 0 and is raised to 1.
    for (const QStringView line : QStringView(block.text).split(u'\n'))
        lines += std::max<int>(1, int((line.size() + perLine - 1) / perLine));
    int content = rowTopPadding(block.kind) + std::max(metrics.minHeight, lines * metrics.lineHeight);
    if (block.kind == BlockKind::callout)
        content += calloutPadY + calloutOuter;
    return padding * 2 + content;
}

void BlockRow::place()
{
    const int width = this->width();
    if (m_text) {
        QRect box = textRect(width);
        box.setHeight(textHeight(box.width()));
        m_text->setGeometry(box);
    }
    const int x = contentX();
    if (m_check)
        m_check->setGeometry(x, padding + 2, rowCheckSize, rowCheckSize);
    if (m_pill) {
        const QSize size = m_pill->sizeHint();
        // Aligned to the right edge, in the room that textRect leaves free.
        m_pill->setGeometry(width - size.width(), padding + 2, size.width(), size.height());
    }
    if (m_embedded)
        m_embedded->setGeometry(lane, padding, std::max(1, width - lane), std::max(1, height() - 2 * padding));
}

// Places the children but emits no heightChanged, since a resize answered with that signal could
// set off another one.
void BlockRow::resizeEvent(QResizeEvent*)
{
    place();
}

void BlockRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const int x = contentX();
    switch (m_block.kind) {
    case BlockKind::todo:
        if (m_block.indent >= 1) {
            // Half an indent step left of the content. It ignores the padding and runs the row's
            // full height, and there is one line however deep the indent is.
            const QRectF thread(x - 14, 0, 1.5, height());
            painter.fillPath(Theme::continuousRoundedRect(thread, 1), Theme::hairline().resolve(appearance));
        }
        break;
    case BlockKind::callout: {
        // The box starts at 2 + 6 = 8 and the text at 2 + 16 = 18, which is calloutPadY below the
        // box's top. Changing either sum alone moves the text out of the middle.
        const QRectF back(x, padding + calloutOuter, width() - x, height() - 2 * (padding + calloutOuter));
        painter.fillPath(Theme::continuousRoundedRect(back, 10), Theme::withAlpha(Theme::orange().resolve(appearance), 0.12));
        Icons::paint(painter, QRectF(x + calloutPadX, back.top() + calloutPadY + 2, calloutIcon, calloutIcon), u"lightbulb",
            13, Theme::orange().resolve(appearance));
        break;
    }
    case BlockKind::quote:
        if (m_text)
            painter.fillRect(QRectF(x, m_text->y(), 3, m_text->height()), Theme::textTertiary().resolve(appearance));
        break;
    case BlockKind::divider:
        painter.fillRect(QRectF(x, padding + 12, width() - x, 1), Theme::hairline().resolve(appearance));
        break;
    case BlockKind::database:
        if (!m_embedded) {
            const QRectF box(x, padding, width() - x, databasePlaceholderHeight - 4);
            painter.fillPath(Theme::continuousRoundedRect(box, 8), Theme::controlFill().resolve(appearance));
            const QColor ink = Theme::textSecondary().resolve(appearance);
            Icons::paint(painter, QRectF(box.left() + 12, box.center().y() - 7, 14, 14), u"tablecells", 13, ink);
            painter.setPen(ink);
            painter.setFont(Theme::systemFont(13));
            painter.drawText(box.adjusted(34, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Database"));
        }
        break;
    default:
        break;
    }
    if (m_gutterOpacity > 0) {
        painter.setOpacity(m_gutterOpacity);
        const QColor ink = Theme::textTertiary().resolve(appearance);
        Icons::paint(painter, addButtonRect(), u"plus", 12, ink);
        Icons::paint(painter, handleRect(), u"line.3.horizontal", 12, ink);
        // Set back so that the drop line below is not drawn with the gutter's fade.
        painter.setOpacity(1);
    }
    if (m_dropTarget)
        painter.fillRect(QRectF(0, 0, width(), 2), Theme::accent().resolve(appearance));
}

void BlockRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // A new fade starts from the opacity reached so far, so leaving the row halfway through fading
    // in does not make the gutter jump.
    m_fade->stop();
    const qreal target = hovering ? 1 : 0;
    // With reduced motion, or while the row is hidden, the gutter takes its final state at once.
    if (AccessibilityOptions::shared().reduceMotion() || !isVisible()) {
        m_gutterOpacity = target;
        update();
        return;
    }
    m_fade->setStartValue(m_gutterOpacity);
    m_fade->setEndValue(target);
    m_fade->start();
}

void BlockRow::setDropTarget(bool target)
{
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    // Covers the drop line, which is 2 high at the top edge, with 1 to spare.
    update(QRect(0, 0, width(), 3));
}

void BlockRow::enterEvent(QEnterEvent*)
{
    setHovering(true);
}

void BlockRow::leaveEvent(QEvent*)
{
    setHovering(false);
}

void BlockRow::mousePressEvent(QMouseEvent* event)
{
    m_pressAt.reset();
    if (event->button() == Qt::LeftButton && m_hovering
        && (addButtonRect().contains(event->pos()) || handleRect().contains(event->pos()))) {
        m_pressAt = event->pos();
        // Returning without the base call keeps the event accepted, so the row gets the moves and
        // the release that follow. Other presses go to the base, which passes them on to the
        // parent.
        return;
    }
    QWidget::mousePressEvent(event);
}

void BlockRow::mouseMoveEvent(QMouseEvent* event)
{
    // Brings back the hover state for a row that was recycled under the pointer, where no new
    // enter event need come.
    setHovering(true);
    // Tests where the press began and not where the pointer is now, as it may leave the small
    // handle before the drag distance is reached.
    if (m_pressAt && handleRect().contains(*m_pressAt)
        && (event->pos() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first: startDrag blocks, and the release that ends the drag does not come to
        // mouseReleaseEvent.
        m_pressAt.reset();
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void BlockRow::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPoint> pressed = std::exchange(m_pressAt, std::nullopt);
    // Press and release must both be on the add button, so sliding off it cancels the click.
    if (pressed && addButtonRect().contains(*pressed) && addButtonRect().contains(event->pos())) {
        addBelow();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BlockRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (handleRect().contains(event->pos())) {
        showBlockMenu(event->globalPos());
        return;
    }
    QWidget::contextMenuEvent(event);
}

bool BlockRow::event(QEvent* event)
{
    // An embedded view (a database growing by a row) asks for another size.
    if (event->type() == QEvent::LayoutRequest && m_embedded) {
        // The embedded view's size request arrives here because the row has no layout to handle
        // it. The list learns of the new height through the signal.
        place();
        Q_EMIT heightChanged();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        if (m_hovering && addButtonRect().contains(help->pos()))
            tip = QStringLiteral("Add block");
        else if (m_hovering && handleRect().contains(help->pos()))
            tip = QStringLiteral("Drag to move");
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Handled even without a tip, so that the request does not travel on to a parent's
        // tooltip.
        return true;
    }
    return QWidget::event(event);
}

void BlockRow::changeEvent(QEvent* event)
{
    // Colours are resolved while painting, so a repaint is enough to take up a changed appearance.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

bool BlockRow::holdsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

// Looked up each time, since other edits move blocks; empty when the block is gone.
std::optional<int> BlockRow::index() const
{
    return m_doc.blockIndex(m_block.id);
}

QStringList BlockRow::accessibleActions()
{
    return {QStringLiteral("Move Up"), QStringLiteral("Move Down"), QStringLiteral("Add Block Below"),
        QStringLiteral("Delete Block")};
}

void BlockRow::runAction(const QString& name)
{
    const QStringList names = accessibleActions();
    // The cases are positions in accessibleActions, so the two must be changed together. An
    // unknown name gives -1 and does nothing.
    switch (names.indexOf(name)) {
    case 0:
        moveUp();
        break;
    case 1:
        moveDown();
        break;
    case 2:
        addBelow();
        break;
    case 3:
        deleteBlock();
        break;
    default:
        break;
    }
}

void BlockRow::addBelow()
{
    if (index())
        m_doc.addBlockBelow(m_block.id);
}

void BlockRow::moveUp()
{
    m_doc.moveUp(m_block.id);
}

void BlockRow::moveDown()
{
    m_doc.moveDown(m_block.id);
}

void BlockRow::deleteBlock()
{
    // Removal works by position, so the index is fetched right before it.
    if (const std::optional<int> at = index())
        m_doc.removeBlock(QStringLiteral("Delete Block"), std::nullopt, std::nullopt, *at);
}

void BlockRow::toggleFolded()
{
    const std::optional<int> at = index();
    if (!at)
        return;
    // Read from the document rather than from m_block, which may lag behind until the next
    // setBlock. The title names what the toggle will do: a folded block gives "Show Subtasks".
    const bool folded = m_doc.blocks().at(*at).folded;
    m_doc.toggleFold(folded ? QStringLiteral("Show Subtasks") : QStringLiteral("Hide Subtasks"), *at);
}

void BlockRow::tick()
{
    m_doc.tick(m_block.id);
}

void BlockRow::showBlockMenu(const QPoint& globalPos)
{
    AppMenu menu(this);
    fillBlockMenu(menu);
    menu.exec(globalPos);
}

void BlockRow::fillBlockMenu(QMenu& menu)
{
    menu.addAction(symbolIcon(QStringLiteral("arrow.up")), QStringLiteral("Move Up"), this, &BlockRow::moveUp);
    menu.addAction(symbolIcon(QStringLiteral("arrow.down")), QStringLiteral("Move Down"), this, &BlockRow::moveDown);
    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("Delete Block"), this, &BlockRow::deleteBlock);
    markDestructive(remove, QStringLiteral("trash"));
}

void BlockRow::startDrag()
{
    // Qt deletes the drag object itself after exec, so nothing here may delete it.
    auto* drag = new QDrag(this);
    drag->setMimeData(DragPayloads::mimeData(DragPayloadKind::blockRef, m_block.id));
    const QString title = dragTitle(m_block);
    const QFont font = Theme::systemFont(13);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, 320);
    // Adds 6 on each side of the text, matching the offset at which it is drawn below.
    const QSize size(metrics.horizontalAdvance(shown) + 12, metrics.height() + 12);
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels but drawn in logical ones: a size of 100 by 28 at ratio 2 makes a
    // pixmap of 200 by 56, which keeps the text sharp.
    QPixmap preview(size * ratio);
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        QColor back = Theme::surface().resolve(appearance);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(QPointF(), size), 6), back);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(QPointF(), size), 6), Theme::controlFill().resolve(appearance));
        painter.setFont(font);
        painter.setPen(Theme::text().resolve(appearance));
        painter.drawText(QRectF(6, 6, size.width() - 12, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(8, size.height() / 2));
    drag->exec(Qt::MoveAction);
}

bool BlockRow::dropBlock(const QMimeData* data)
{
    const std::optional<QUuid> dragged = DragPayloads::read(data, DragPayloadKind::blockRef);
    // Refuses data without a readable id, and a block that this document does not hold, such as
    // one deleted during the drag.
    if (!dragged || !m_doc.blockIndex(*dragged))
        return false;
    m_doc.moveBlock(*dragged, m_block.id);
    return true;
}

void BlockRow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is checked here; whether the block belongs to this document is decided at
    // the drop.
    if (event->mimeData()->hasFormat(DragPayloads::mimeType(DragPayloadKind::blockRef))) {
        event->acceptProposedAction();
        setDropTarget(true);
    }
}

void BlockRow::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(DragPayloads::mimeType(DragPayloadKind::blockRef)))
        event->acceptProposedAction();
}

void BlockRow::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTarget(false);
}

void BlockRow::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the line has to be cleared here, whether or not the
    // block is taken.
    setDropTarget(false);
    if (dropBlock(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
