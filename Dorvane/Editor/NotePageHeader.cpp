/*
 * Draws and runs the bar above a note: its folder and title on the left, then buttons that insert
 * blocks, pin the note, open a menu of actions and copy the note as Markdown. The header keeps the
 * note's id and asks the model for the note again on each use, so a note that has gone makes an
 * action do nothing. refresh() reads lock state, pin state and titles from the model into the
 * child widgets, and the menu and sharing rely on the lock state it cached. Whenever that content
 * or the bar's width changes, the pin button is fitted again to show its title or its symbol
 * alone.
 */
#include "NotePageHeader.h"

#include "EditorDoc.h"
#include "Graphemes.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/NoteOps.h"
#include "Model/StickyOps.h"
#include "Model/URLRouter.h"
#include "Model/VersionHistory.h"
#include "Store/Note.h"
#include "Store/Sticky.h"
#include "UI/ActionItem.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// Folder dot, folder name, a chevron and the note's title, on one line.
class NoteCrumb : public QWidget {
public:
    explicit NoteCrumb(QWidget* parent) : QWidget(parent)
    {
        // Expanding lets the crumb both take the spare width of the bar and shrink below its size
        // hint, down to minimumSizeHint().
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Keeps two forms of the title: m_title is complete and feeds text() and the accessible name,
    // while m_shown is the capped one that gets measured and painted. The size hint depends on
    // both strings, so the layout has to be told as well as the painter.
    void set(const QString& space, const QString& title)
    {
        m_space = space;
        m_folder = folderDisplayName(space);
        m_title = VersionHistory::shownTitle(title);
        // Measuring and eliding shape the whole text: only what a line on a screen can hold is.
        m_shown = m_title.size() > maxShownUnits ? firstGraphemes(m_title, maxShownUnits, maxShownUnits) + u'…' : m_title;
        setAccessibleName(m_folder + QStringLiteral(", ") + m_title);
        updateGeometry();
        update();
    }
    QString text() const { return m_folder + QStringLiteral(" › ") + m_title; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::systemFont(12));
        return QSize(titleStart(metrics) + metrics.horizontalAdvance(m_shown), metrics.height());
    }
    // The fixed 60 is far less than most folder and title pairs need; it lets the layout squeeze
    // the crumb, and paintEvent() then elides the title.
    QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }
    // The folder and the start of the title: the width the pin button's title gives way to.
    int shortWidth() const
    {
        // Takes the smaller of the whole title and its first 24 UTF-16 units with an ellipsis, so
        // a short title asks for no more room than it fills.
        const QFontMetrics metrics(Theme::systemFont(12));
        return titleStart(metrics) + std::min(metrics.horizontalAdvance(m_shown),
            metrics.horizontalAdvance(m_shown.left(minimumTitleCharacters) + QStringLiteral("…")));
    }

protected:
    // Walks x from left to right with the same steps titleStart() adds up. For a folder name 40
    // wide, the name starts at 12, the chevron at 57 and the title at 71.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        const QFont font = Theme::systemFont(12);
        const QFontMetrics metrics(font);
        const qreal mid = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::folderTint(m_space).resolve(appearance));
        painter.drawEllipse(QRectF(0, mid - 3.5, 7, 7));
        qreal x = 7 + 5;
        painter.setFont(font);
        painter.setPen(Theme::textSecondary().resolve(appearance));
        const int folderWidth = metrics.horizontalAdvance(m_folder);
        painter.drawText(QRectF(x, 0, folderWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_folder);
        x += folderWidth + 5;
        Icons::paint(painter, QRectF(x, mid - 5, 10, 10), u"chevron.right", 9, Theme::textTertiary().resolve(appearance));
        x += 9 + 5;
        painter.setPen(Theme::text().resolve(appearance));
        // On a narrow bar a long folder name can push x past the widget's width; the clamp keeps
        // the width given to the elider from going negative.
        const QString title = metrics.elidedText(m_shown, Qt::ElideRight, int(std::max<qreal>(0, width() - x)));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    }

private:
    static constexpr int minimumTitleCharacters = 24;
    // More than the widest screen shows of a line at this size.
    static constexpr qsizetype maxShownUnits = 2000;
    // Dot, gap, folder name, gap, chevron, gap. These numbers must stay equal to the steps in
    // paintEvent(), or the size hints no longer match what is drawn.
    int titleStart(const QFontMetrics& metrics) const { return 7 + 5 + metrics.horizontalAdvance(m_folder) + 5 + 9 + 5; }

    QString m_space;
    QString m_folder;
    QString m_title;
    QString m_shown;
};

// The three insert buttons on one capsule.
class InsertGroup : public QWidget {
public:
    explicit InsertGroup(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Theme::continuousRoundedRect(rect(), height() / 2.0),
            Theme::controlFill().resolve(Theme::appearanceOf(this)));
    }
};

// "Pin to Desktop" / "On Desktop": a white symbol and title on an accent capsule.
class PinButton : public HoverButton {
public:
    explicit PinButton(QWidget* parent) : HoverButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(28);
        // Gives way on a narrow page, down to its symbol.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Live view of this note's to-dos on your desktop (Ctrl+P)"));
    }
    // The two labels differ in width, so a change of state also asks the layout for a new size.
    void set(bool onDesk)
    {
        setText(onDesk ? QStringLiteral("On Desktop") : QStringLiteral("Pin to Desktop"));
        m_symbol = onDesk ? QStringLiteral("pin.fill") : QStringLiteral("pin");
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    // When compact, the hint itself shrinks to the symbol's width. Otherwise the layout could hand
    // the button a width between the two forms, wasted on a lone symbol.
    QSize sizeHint() const override { return m_compact ? minimumSizeHint() : QSize(fullWidth(), 28); }
    // Padding, symbol, gap, title, padding: a title 90 wide gives 11 + 13 + 5 + 90 + 11 = 130.
    // Font and offsets must match those in paintEvent(), which compares its real width with this
    // result.
    int fullWidth() const
    {
        const QFontMetrics metrics(Theme::systemFont(12.5, QFont::Medium));
        return 11 + 13 + 5 + metrics.horizontalAdvance(text()) + 11;
    }
    void setCompact(bool compact)
    {
        // fitPinTitle() calls this on each resize; returning early avoids a new layout pass when
        // nothing changed.
        if (compact == m_compact)
            return;
        m_compact = compact;
        updateGeometry();
        update();
    }
    // A narrow page (the notes window at its smallest) keeps the symbol and drops the title
    // rather than cutting it; the tooltip and accessible name still say it.
    QSize minimumSizeHint() const override { return QSize(symbolOnlyWidth, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::accent().resolve(Theme::appearanceOf(this));
        if (isDown())
            fill = fill.darker(115);
        else if (hovering())
            fill = fill.lighter(108);
        painter.fillPath(Theme::continuousRoundedRect(rect(), height() / 2.0), fill);
        // Decides by the actual width rather than m_compact, so a title is never drawn cut even if
        // the layout gives less than the hint.
        if (width() < fullWidth()) {
            Icons::paint(painter, QRectF((width() - 13) / 2.0, (height() - 13) / 2.0, 13, 13), m_symbol, 12, Qt::white);
        } else {
            Icons::paint(painter, QRectF(11, (height() - 13) / 2.0, 13, 13), m_symbol, 12, Qt::white);
            painter.setPen(Qt::white);
            painter.setFont(Theme::systemFont(12.5, QFont::Medium));
            painter.drawText(QRectF(11 + 13 + 5, 0, width() - 11 - 13 - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        // On the accent capsule the mark is a white ring inside an accent one, so it shows on both.
        if (hasFocus()) {
            const QRectF bounds(rect());
            paintFocusMark(painter, bounds, height() / 2.0, Theme::appearanceOf(this));
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            // The radius shrinks by the same 2.75 as the inset, which keeps the white ring
            // parallel to the capsule's edge.
            painter.drawPath(Theme::continuousRoundedRect(bounds.adjusted(2.75, 2.75, -2.75, -2.75), height() / 2.0 - 2.75));
        }
    }

private:
    static constexpr int symbolOnlyWidth = 11 + 13 + 11;
    QString m_symbol;
    bool m_compact = false;
};

} // namespace

NotePageHeader::NotePageHeader(AppModel& model, EditorDoc& doc, QWidget* parent)
    : QWidget(parent), m_model(model), m_doc(doc), m_noteID(doc.note() ? doc.note()->uuid() : QUuid())
{
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the pixel row where paintEvent() draws the
    // hairline.
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(8);
    m_crumb = new NoteCrumb(this);
    row->addWidget(m_crumb, 1);
    row->addSpacing(12);

    m_insert = new InsertGroup(this);
    auto* group = new QHBoxLayout(m_insert);
    group->setContentsMargins(2, 2, 2, 2);
    group->setSpacing(0);
    // The outer lambda may capture by reference because it runs only inside this constructor. The
    // click handler outlives it, so it takes the kind by value.
    const auto insert = [&](const QString& symbol, const QString& help, BlockKind kind) {
        auto* button = new HeaderIconButton(symbol, help, [this, kind] { m_doc.addBlock(kind); }, m_insert);
        // Tab reaches the button but a click does not focus it, so clicking leaves the keyboard
        // where it was. The other buttons of the bar do the same.
        button->setFocusPolicy(Qt::TabFocus);
        // Whole on a narrow page: the pin button's title gives way instead.
        button->setFixedSize(button->sizeHint());
        group->addWidget(button);
    };
    insert(QStringLiteral("checklist"), QStringLiteral("Add a checklist"), BlockKind::todo);
    insert(QStringLiteral("tablecells"), QStringLiteral("Add a table database"), BlockKind::database);
    insert(QStringLiteral("pencil.tip"), QStringLiteral("Add a drawing"), BlockKind::drawing);
    row->addWidget(m_insert, 0, Qt::AlignVCenter);

    auto* pin = new PinButton(this);
    pin->setFocusPolicy(Qt::TabFocus);
    m_pin = pin;
    connect(pin, &QAbstractButton::clicked, this, [this] {
        if (Note* note = m_model.note(m_noteID))
            m_model.stickyOps().pinNoteToDesktop(*note);
    });
    row->addWidget(pin, 0, Qt::AlignVCenter);

    m_more = new HeaderIconButton(QStringLiteral("ellipsis"), QStringLiteral("More"), [this] {
        QMenu* menu = buildMoreMenu(this);
        // popup() returns at once, so the menu has to live on the heap. A new one is built for
        // each click, and without this attribute they would pile up as children of the header
        // until it is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    }, this);
    m_more->setAccessibleName(QStringLiteral("More actions"));
    m_more->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_more);

    m_share = new HeaderIconButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share as Markdown"),
        [this] { share(); }, this);
    m_share->setAccessibleName(QStringLiteral("Share"));
    m_share->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_share);
    // Comes last because it touches the crumb, the pin, the insert group and the share button,
    // which must exist by then.
    refresh();
}

// Must run after a change to the note's title, folder, lock or stickies for the bar to follow. If
// the note is gone, the last state stays on show.
void NotePageHeader::refresh()
{
    Note* note = m_model.note(m_noteID);
    if (!note)
        return;
    m_hidden = m_model.noteOps().isNoteLocked(*note);
    m_onDesk = std::any_of(m_model.stickies().cbegin(), m_model.stickies().cend(),
        [&](const Sticky* s) { return s->noteUUID() == m_noteID; });
    // The casts here and below hold because the constructor stores exactly these types in m_crumb
    // and m_pin.
    static_cast<NoteCrumb*>(m_crumb)->set(note->space(), note->title());
    static_cast<PinButton*>(m_pin)->set(m_onDesk);
    m_insert->setVisible(!m_hidden);
    m_share->setVisible(!m_hidden);
    // Runs after the visibility changes: hidden buttons drop out of the layout's minimum width,
    // which leaves more room for the pin's title.
    fitPinTitle();
}

QString NotePageHeader::breadcrumbText() const
{
    return static_cast<NoteCrumb*>(m_crumb)->text();
}

QString NotePageHeader::breadcrumbAccessibleName() const
{
    return m_crumb->accessibleName();
}

// The full label, also while the button is painted as a symbol alone.
QString NotePageHeader::pinLabel() const
{
    return m_pin->text();
}

// Uses two different lock states: the note's stored flag picks the first item, and the cached
// m_hidden drops history and export. A locked note that has been opened therefore shows "Remove
// Lock" together with both of them. For a missing note the menu comes back empty, not null.
QMenu* NotePageHeader::buildMoreMenu(QWidget* parent)
{
    auto* menu = new AppMenu(parent);
    Note* note = m_model.note(m_noteID);
    if (!note)
        return menu;
    // The first item follows the stored flag: an opened locked note still offers to remove the lock.
    const bool locked = note->locked();
    menu->addAction(symbolIcon(locked ? QStringLiteral("lock.open") : QStringLiteral("lock")),
        locked ? QStringLiteral("Remove Lock") : QStringLiteral("Lock Note"), this, [this] {
        if (m_toggleLock)
            m_toggleLock();
    });
    if (!m_hidden) {
        menu->addAction(symbolIcon(QStringLiteral("clock.arrow.circlepath")), QStringLiteral("Version History…"), this, [this] {
            // Pending typing is written first, so the history opens on the current text.
            m_doc.flush();
            if (m_showHistory)
                m_showHistory();
        });
    }
    menu->addAction(symbolIcon(QStringLiteral("link")), QStringLiteral("Copy Link"), this, [this] {
        if (Note* n = m_model.note(m_noteID))
            m_model.urlRouter().copyNoteLink(*n);
    });
    if (!m_hidden) {
        menu->addAction(symbolIcon(QStringLiteral("square.and.arrow.up")), QStringLiteral("Export as Markdown…"), this, [this] {
            // The export is handed the note, not the open document, so typing still pending in the
            // editor has to be written before it.
            m_doc.flush();
            if (Note* n = m_model.note(m_noteID))
                m_model.noteOps().exportNotesAsMarkdown(QList<Note*>{n});
        });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete Note"), this, [this] {
        if (Note* n = m_model.note(m_noteID))
            m_model.noteOps().deleteNote(*n);
    });
    markDestructive(remove, QStringLiteral("trash"));
    return menu;
}

// Joins the note's stored title with the blocks of the open document, and gives an empty string
// when the note is gone. The lock is checked in share(), not here.
QString NotePageHeader::shareText() const
{
    const Note* note = m_model.note(m_noteID);
    return note ? Markdown::render(note->title(), m_doc.blocks()) : QString();
}

void NotePageHeader::share()
{
    // The desktop has no share sheet: the Markdown goes to the clipboard.
    if (m_hidden)
        return;
    QApplication::clipboard()->setText(shareText());
    m_model.showToast(QStringLiteral("Copied as Markdown"));
}

void NotePageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPinTitle();
}

void NotePageHeader::fitPinTitle()
{
    // Equal shrinking would cut the title to nothing while the pin keeps its words: the pin's title
    // shows only where the folder and the start of the note's title fit beside it.
    auto* pin = static_cast<PinButton*>(m_pin);
    // Both minimum size hints ignore the compact state, so switching it does not change this
    // result and the button cannot flip back and forth at one width.
    const int spare = width() - layout()->minimumSize().width();
    // What the pin's title and the readable start of the crumb need beyond their minimums. With a
    // pin of 130 over 35 and a crumb of 200 over 60, wanted is 95 + 140 = 235: a spare of 200
    // makes the pin compact, one of 240 shows its title.
    const int wanted = pin->fullWidth() - pin->minimumSizeHint().width()
        + std::max(0, static_cast<NoteCrumb*>(m_crumb)->shortWidth() - m_crumb->minimumSizeHint().width());
    pin->setCompact(spare < wanted);
}

void NotePageHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::hairline().resolve(appearance));
}
