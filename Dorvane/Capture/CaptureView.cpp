/*
 * Turns each edit of the capture line into a live preview and passes Return on as a commit. An
 * edit in CaptureField is written to CapturePanelState, whose textChanged makes
 * CaptureView::refresh() choose the middle area, parse the line and update the chips; reportSize()
 * then hands a changed height to the fit callback. The state works both ways: text set on it from
 * elsewhere is written back into the field, with m_writing stopping the echo. Focus and select-all
 * requests are counters in the state, which the field compares with the last values it handled.
 */
#include "CaptureView.h"

#include "Calendar.h"
#include "Capture/CapturePanel.h"
#include "Capture/CheatSheetView.h"
#include "Graphemes.h"
#include "Model/AppModel.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "UI/AppIcon.h"
#include "UI/Components.h"
#include "UI/FlowRow.h"
#include "UI/Icons.h"
#include "UI/KeyCaps.h"
#include "UI/LinePaste.h"
#include "UI/Theme.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const Shadow kShadow{QColor(0, 0, 0, int(0.28 * 255)), 30, QPointF(0, 16)};
constexpr qreal kRadius = 20;
constexpr int kGlassPadding = 6;

// One font for both measuring and painting; a chip's size fits its text only while the two agree.
const QFont& chipFont()
{
    static const QFont font = Theme::systemFont(12, QFont::Medium);
    return font;
}

// A chip of the preview: symbol or colour dot, then the text, on a rounded fill. A text wider than
// the chip row (a long tag, a pasted list's long title) is cut with an ellipsis to the row's width.
class ChipView : public QWidget {
public:
    // The chip row's width: the card's column less the middle area's margins.
    static constexpr int mostWidth = CaptureView::columnWidth - 2 * 12;

    ChipView(const CapChip& chip, QWidget* parent) : QWidget(parent) { setChip(chip); }

    // The cut text is worked out before setFixedSize(), because sizeHint() measures m_shown. The
    // accessible name keeps the uncut text; the colour chip leaves it empty.
    void setChip(const CapChip& chip)
    {
        m_chip = chip;
        m_shown = shownText(chip.text);
        setAccessibleName(chip.dot ? QString() : chip.text);
        setFixedSize(sizeHint());
        update();
    }

    QSize sizeHint() const override
    {
        // A colour chip with text 40.2 wide needs 9 + 10 + 5 + 40.2 + 9 = 73.2 and becomes 74, as
        // rounding down would clip the last glyph. paintEvent() steps through the same figures, so
        // change both together.
        const qreal width = 9 + lead() + 5 + QFontMetricsF(chipFont()).horizontalAdvance(m_shown) + 9;
        return QSize(int(std::ceil(width)), 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.fillPath(Theme::continuousRoundedRect(box, 8),
                         (m_chip.on ? Theme::accentSoft() : Theme::controlFill()).resolve(look));
        qreal x = 9;
        if (m_chip.dot) {
            const QRectF dot(x, (box.height() - 10) / 2, 10, 10);
            painter.setBrush(swatchColor(*m_chip.dot));
            painter.setPen(QPen(QColor(0, 0, 0, 51), 0.5));
            // Inset by half the 0.5 pen, so the outline stays inside the 10 by 10 dot.
            painter.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
            x += 10;
        } else {
            // The icon font's height is the side of the symbol's square, the same value lead()
            // counts for it.
            const qreal size = QFontMetricsF(Icons::font(11.5)).height();
            Icons::paint(painter, QRectF(x, (box.height() - size) / 2, size, size), m_chip.symbol, 11.5,
                         (m_chip.on ? Theme::accent() : Theme::textSecondary()).resolve(look));
            x += size;
        }
        x += 5;
        painter.setFont(chipFont());
        painter.setPen((m_chip.on ? Theme::accent() : Theme::text()).resolve(look));
        painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, m_shown);
    }

private:
    qreal lead() const { return m_chip.dot ? 10 : QFontMetricsF(Icons::font(11.5)).height(); }
    // Measuring and eliding lay out every character given: only what a row can hold is.
    QString shownText(const QString& text) const
    {
        constexpr qsizetype most = 1000;
        const QString head = text.size() > most ? firstGraphemes(text, most, most) + u'…' : text;
        // What the paddings and the lead leave for text: 596 - 33 = 563 beside a colour dot.
        // Eliding to this keeps the whole chip within mostWidth.
        const qreal room = mostWidth - (9 + lead() + 5 + 9);
        const QFontMetricsF metrics(chipFont());
        return metrics.horizontalAdvance(head) <= room ? head : metrics.elidedText(head, Qt::ElideRight, room);
    }

    CapChip m_chip;
    QString m_shown;
};

class IconView : public QWidget {
public:
    explicit IconView(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        AppIcon::icon().paint(&painter, rect());
    }
};

// A label in a token colour that follows the appearance.
class FooterLabel : public QLabel {
public:
    FooterLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::systemFont(11.5));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPalette colours = palette();
        // The colour is resolved at each paint, but the palette is replaced only when it differs:
        // setPalette() asks for a repaint, so setting it every time would keep the label painting
        // without end.
        colours.setColor(QPalette::WindowText, Theme::textSecondary().resolve(Theme::appearanceOf(this)));
        if (colours != palette())
            setPalette(colours);
        QLabel::paintEvent(event);
    }
};

// The colour is written into the markup, so the text must be built again when the appearance
// changes. All four values go in with one arg() call, so a percent sign inside one of them is not
// taken for a marker.
QString hintHtml(Theme::Appearance look)
{
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toHtmlEscaped();
    return QStringLiteral("<span style=\"color:%1\">%2<span style=\"font-family:'%3'; font-size:11px\">?</span>%4</span>")
        .arg(Theme::textSecondary().resolve(look).name(),
             QObject::tr("Times, alerts (! !! !!!), timers (~25m), repeats, #tags, @pads and lists are understood. Type ")
                 .toHtmlEscaped(),
             mono, QObject::tr(" for the cheat sheet.").toHtmlEscaped());
}

} // namespace

// The order of the appends is the order on screen. refresh() compares the old and new lists
// position by position, so a steady order lets unchanged chips keep their views.
QList<CapChip> captureChips(const CaptureResult& p, const QStringList& padNames, const QDateTime& now,
                            const Calendar& calendar)
{
    QList<CapChip> chips;
    // The index is checked against the names given: index 2 with two names gives the desktop chip
    // instead of reading past the list.
    if (p.padIndex && *p.padIndex >= 0 && *p.padIndex < padNames.size())
        chips.append({QStringLiteral("square.stack"), QStringLiteral("Onto “%1” pad").arg(padNames.at(*p.padIndex)), true, {}});
    else
        chips.append({QStringLiteral("note.text"), QStringLiteral("Desktop sticky"), true, {}});
    // The dot makes this the colour chip: ChipView paints it in place of a symbol, so the symbol
    // stays empty.
    chips.append({QString(), title(p.color), false, p.color});

    const When& when = p.when;
    const std::optional<AlertLevel> level = when.level;
    if (when.due) {
        const QString symbol = level == AlertLevel::alarm   ? QStringLiteral("alarm")
                               : level == AlertLevel::stays ? QStringLiteral("bell.badge")
                                                            : QStringLiteral("bell");
        chips.append({symbol, Shorthand::when(*when.due, now, calendar, calendar.locale()), true, {}});
    }
    // A time or a level alone is enough for this chip. A level without a time reads “Important”. A
    // time without a level reads “Banner” and stays neutral, since the highlight follows the
    // level.
    if (when.due || level) {
        const QString symbol =
            level == AlertLevel::alarm ? QStringLiteral("light.beacon.max") : QStringLiteral("exclamationmark.2");
        QString text;
        if (!when.due)
            text = QStringLiteral("Important");
        else if (level == AlertLevel::stays)
            text = QStringLiteral("Stays until clicked");
        else if (level == AlertLevel::alarm)
            text = QStringLiteral("Alarm · repeats every 5 min");
        else
            text = QStringLiteral("Banner");
        chips.append({symbol, text, level.has_value(), {}});
    }
    // An early warning means something only beside a due time; without one it adds no chip.
    if (when.early && when.due)
        chips.append({QStringLiteral("clock"), QStringLiteral("Warns %1m early").arg(*when.early), true, {}});
    if (when.repeatRule)
        chips.append({QStringLiteral("repeat"), when.repeatRule->label, true, {}});
    // duration() is given sixty times the stored value: a timer of 25 goes in as 1500.
    if (when.timer)
        chips.append({QStringLiteral("timer"), Shorthand::duration(*when.timer * 60.0) + QStringLiteral(" timer · starts now"),
                      true, {}});
    for (const QString& tag : p.tags)
        chips.append({QStringLiteral("number"), tag, true, {}});
    if (p.list) {
        const qsizetype n = p.list->size();
        // A parent wins over a title: parent “Trip” with three items reads “Trip” + 3 subtasks.
        // The count is made a string first so that both values go in with one arg() call; a %2
        // typed in the user's own text then stays as it is.
        if (p.parent)
            chips.append({QStringLiteral("list.bullet.indent"), QStringLiteral("“%1” + %2 subtasks").arg(*p.parent, QString::number(n)), true, {}});
        else if (p.title)
            chips.append({QStringLiteral("checklist"), QStringLiteral("“%1” · %2-item checklist").arg(*p.title, QString::number(n)), true, {}});
        else
            chips.append({QStringLiteral("checklist"), QStringLiteral("%1-item checklist").arg(n), true, {}});
    }
    return chips;
}

// ---- CaptureField ----

CaptureField::CaptureField(CapturePanelState& state, QWidget* parent) : QLineEdit(parent), m_state(state)
{
    setFrame(false);
    setMaxLength(maxLength);
    setFont(Theme::systemFont(21));
    setPlaceholderText(QStringLiteral("Capture anything… try “pay rent !! every 1st 9a”"));
    setAccessibleName(QStringLiteral("Capture"));
    // Filled in before textChanged is connected, so the starting text does not run through
    // edited() and back into the state.
    setText(state.text());
    applyPlaceholderColor();
    connect(this, &QLineEdit::textChanged, this, [this] { edited(); });
    connect(&state, &CapturePanelState::textChanged, this, [this] {
        // When the field itself caused the change the texts already match, and skipping setText()
        // keeps the cursor where the user is typing; setText() would move it to the end.
        if (text() != m_state.text()) {
            m_writing = true;
            setText(m_state.text());
            m_writing = false;
        }
    });
    connect(&state, &CapturePanelState::focusChanged, this, [this] {
        // The request is a counter, so only a value not yet seen counts. m_focus starts at -1,
        // below the state's 0.
        if (m_focus == m_state.focus())
            return;
        m_focus = m_state.focus();
        // After the change that asked for it has finished; requests made meanwhile join it.
        if (!m_focusPending) {
            m_focusPending = true;
            QTimer::singleShot(0, this, [this] { applyFocus(); });
        }
    });
}

void CaptureField::applyPlaceholderColor()
{
    // The field draws no background of its own: the glass shows through.
    QPalette colours = palette();
    const QColor placeholder = Theme::placeholderText().resolve(Theme::appearanceOf(this));
    // setPalette() sends a PaletteChange, which comes back here through changeEvent(). The second
    // pass finds both colours in place and stops; without this test the two would call each other
    // endlessly.
    if (colours.color(QPalette::PlaceholderText) == placeholder && colours.color(QPalette::Base).alpha() == 0)
        return;
    colours.setColor(QPalette::PlaceholderText, placeholder);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void CaptureField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyPlaceholderColor();
}

bool CaptureField::hasLineBreak(const QString& text)
{
    // A tab, U+0009, lies just below the range and does not count; a carriage return, U+000D, is
    // its upper end.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

CaptureField::Commit CaptureField::modeFor(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier)
        return Commit::note;
    if (modifiers & Qt::ShiftModifier)
        return Commit::drawer;
    return Commit::desktop;
}

void CaptureField::edited()
{
    // The text is being written by the field's own code, which takes care of the state itself.
    if (m_writing)
        return;
    // joinLines() replaces the field's text, so text() is read again below and the state receives
    // the joined line, not the one with breaks.
    if (hasLineBreak(text()))
        joinLines(text());
    m_state.setText(text());
}

// Leaves the state's text alone: each caller must pass text() on afterwards, since m_writing keeps
// edited() from doing it. Where Capture::pasted() recognises nothing, the lines are joined with a
// comma and a space, so lines a and b become “a, b”.
void CaptureField::joinLines(const QString& whole)
{
    const std::optional<CaptureResult> pasted = Capture::pasted(whole);
    m_writing = true;
    if (pasted) {
        setText(pasted->text);
        // Stored before the caller sets the state's text, so the refresh which that text sets off
        // already finds the list.
        m_state.setPasted(pasted);
    } else {
        setText(Capture::pasteLines(whole).join(QStringLiteral(", ")));
    }
    m_writing = false;
    end(false);
}

void CaptureField::applyFocus()
{
    // Cleared first, so a request raised while the focus moves gets a pass of its own.
    m_focusPending = false;
    if (window() && isVisible())
        setFocus(Qt::OtherFocusReason);
    // An unchanged select-all counter means a plain focus request: the caret goes to the end with
    // nothing selected. m_selectAll starts at -1 and the state's counter at 0, so the first
    // request handled selects everything.
    if (m_selectAll == m_state.selectAll()) {
        deselect();
        end(false);
    } else {
        m_selectAll = m_state.selectAll();
        selectAll();
    }
}

void CaptureField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted so that it does not travel on to CaptureView::keyPressEvent(), which would
        // commit a Ctrl+Return a second time.
        event->accept();
        Q_EMIT commit(modeFor(event->modifiers()));
        return;
    }
    // Only the keyboard paste is taken over here. Text with line breaks that arrives another way
    // is still joined, by edited().
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        event->accept();
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QString pasted = withinMaxLength(*this, clipboard ? clipboard->text() : QString());
        if (!hasLineBreak(pasted)) {
            // An empty paste over a selection still deletes the selection, as insert() does; with
            // nothing selected there is nothing to do.
            if (!pasted.isEmpty() || hasSelectedText())
                insert(pasted);
            return;
        }
        // Joined before it goes in: the field lays its whole line out once, not for the paste as it
        // came and again joined.
        QString whole = text();
        // Builds the line as the paste would leave it. With “now” selected in “buy now”, three
        // characters from position 4 are replaced. Without a selection selectionStart() is -1, so
        // the cursor position is used, and the length replaced is 0.
        whole.replace(hasSelectedText() ? selectionStart() : cursorPosition(), selectedText().size(), pasted);
        joinLines(whole);
        // joinLines() wrote with m_writing set, so edited() passed nothing on; without this line
        // the preview would still show the old text.
        m_state.setText(text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- CaptureView ----

CaptureView::CaptureView(CapturePanelState& state, const AppModel& model, std::function<void(QSizeF)> fit,
                         QWidget* parent)
    : GlassCardView(QMargins(marginSide, marginTop, marginSide, marginBottom), kRadius, kShadow, parent)
    , m_state(state)
    , m_model(model)
    , m_fit(std::move(fit))
{
    setAccessibleName(tr("Quick Capture"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // The sides come to 40 + 6 = 46 each, which leaves 712 - 92 = 620 for the content: exactly
    // columnWidth. Changing a margin or the panel's width means changing that constant too.
    outer->setContentsMargins(marginSide + kGlassPadding, marginTop + kGlassPadding, marginSide + kGlassPadding,
                              marginBottom + kGlassPadding);
    outer->setSpacing(0);
    // The layout must not force a size on the view; the height it needs is reported through m_fit
    // instead.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 14, 8);
    header->setSpacing(10);
    header->addWidget(new IconView(this), 0, Qt::AlignVCenter);
    m_field = new CaptureField(state, this);
    header->addWidget(m_field, 1, Qt::AlignVCenter);
    outer->addLayout(header);

    m_middleLayout = new QVBoxLayout;
    // The 12 on either side is what ChipView::mostWidth takes off columnWidth: 620 - 24 = 596.
    m_middleLayout->setContentsMargins(12, 2, 12, 8);
    m_middleLayout->setSpacing(0);
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::RichText);
    m_hint->setWordWrap(true);
    m_hint->setFont(Theme::systemFont(12));
    m_middleLayout->addWidget(m_hint);
    m_chipRow = new QWidget(this);
    m_chipFlow = new FlowRow(8, m_chipRow);
    // Chips wrap, so the row's height depends on its width. Without this flag the height asked for
    // in reportSize() would not count the wrapped lines.
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    m_chipRow->setSizePolicy(chipPolicy);
    m_middleLayout->addWidget(m_chipRow);
    outer->addLayout(m_middleLayout);

    outer->addWidget(new HairlineDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(12);
    // Captures the footer by reference, so it can be used only inside this constructor.
    auto hintItem = [&](const QString& cap, const QString& label) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        item->addWidget(new Kbd(cap, this), 0, Qt::AlignVCenter);
        if (!label.isEmpty())
            item->addWidget(new FooterLabel(label, this), 0, Qt::AlignVCenter);
        footer->addLayout(item);
    };
    hintItem(QStringLiteral("↵"), QStringLiteral("Stick to desktop"));
    hintItem(QStringLiteral("Shift+↵"), QStringLiteral("Save to Drawer"));
    hintItem(QStringLiteral("Ctrl+↵"), QStringLiteral("Open as note"));
    footer->addStretch(1);
    hintItem(QStringLiteral("?"), QStringLiteral("Shorthand"));
    footer->addWidget(new Kbd(QStringLiteral("esc"), this), 0, Qt::AlignVCenter);
    outer->addLayout(footer);

    connect(m_field, &CaptureField::commit, this, &CaptureView::commit);
    // Both signals are needed: storing a pasted list can change the preview while the text stays
    // the same.
    connect(&state, &CapturePanelState::textChanged, this, &CaptureView::refresh);
    connect(&state, &CapturePanelState::pastedChanged, this, &CaptureView::refresh);
    resize(CapturePanel::width, CapturePanel::initialHeight);
    // m_reportedHeight is still -1, so this first refresh calls m_fit before the constructor has
    // returned. The callback must not count on the caller already holding a pointer to the view.
    refresh();
}

// “ ? ” gives the cheat sheet and three spaces give the chips: only a truly empty line shows the
// hint, because that test looks at the untrimmed text.
CaptureView::Middle CaptureView::middleFor(const QString& text)
{
    // Spaces and tabs around it do not count; line breaks do.
    qsizetype from = 0;
    qsizetype to = text.size();
    // A tab is a control character to Unicode, not a space separator, so it is tested by itself.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    if (QStringView(text).mid(from, to - from) == QLatin1String("?"))
        return Middle::cheatSheet;
    if (text.isEmpty())
        return Middle::hint;
    return Middle::chips;
}

void CaptureView::refresh()
{
    const QString& text = m_state.text();
    m_middle = middleFor(text);
    // Built the first time it is asked for, then kept and only shown or hidden.
    if (m_middle == Middle::cheatSheet && !m_cheatSheet) {
        // Sets the line through the state, so the field and the preview both follow, then raises
        // the focus counter because the click came from outside the field. Held by value in the
        // view's callbacks, as it outlives this call.
        const auto put = [this](const QString& line) {
            m_state.setText(line);
            m_state.setFocus(m_state.focus() + 1);
        };
        // A token replaces the “?” as part of a sample line, so “!!” would give “call dentist !!”;
        // an example is put in unchanged.
        m_cheatSheet = new CheatSheetView(
            [put](const QString& token) { put(QStringLiteral("call dentist ") + token); }, put, this);
        m_middleLayout->addWidget(m_cheatSheet);
    }
    // Built each time the hint comes up, since changeEvent() leaves a hidden hint in its old
    // colour.
    if (m_middle == Middle::hint)
        m_hint->setText(hintHtml(Theme::appearanceOf(this)));
    m_hint->setVisible(m_middle == Middle::hint);
    if (m_cheatSheet)
        m_cheatSheet->setVisible(m_middle == Middle::cheatSheet);
    m_chipRow->setVisible(m_middle == Middle::chips);

    if (m_middle == Middle::chips) {
        // The same list goes to the parser and to captureChips(), so a pad index from the one
        // names the right pad in the other.
        QStringList pads;
        for (const Pad* pad : m_model.pads())
            pads << pad->name();
        // Set only while the line is still the joined text of a paste; one further edit and the
        // line is parsed like any other.
        const std::optional<CaptureResult> pasted = m_state.currentPasted();
        // Parsed as typed, untrimmed: the preview is what Return would see.
        const QDateTime now = Clock::now();
        const Calendar& calendar = m_model.calendar();
        const CaptureResult preview = pasted ? *pasted : Capture::parse(text, pads, now, calendar);
        QList<CapChip> chips = captureChips(preview, pads, now, calendar);
        // m_chips mirrors the views in m_chipFlow index by index, also while the row is hidden, so
        // an equal list needs no work at all.
        if (chips != m_chips) {
            // Chip views are reused: a keystroke mostly changes one chip, or none.
            for (qsizetype i = 0; i < chips.size(); ++i) {
                if (i < m_chips.size()) {
                    // The cast holds because nothing but ChipView is ever added to this flow.
                    if (chips.at(i) != m_chips.at(i))
                        static_cast<ChipView*>(m_chipFlow->itemAt(int(i))->widget())->setChip(chips.at(i));
                    continue;
                }
                auto* view = new ChipView(chips.at(i), m_chipRow);
                m_chipFlow->addWidget(view);
                // Shown at once: the height below counts only shown chips.
                view->show();
            }
            // Surplus chips go from the end: from five to three, the items at 4 and then 3.
            // Deleting a layout item does not delete its widget, so both are deleted here.
            while (m_chipFlow->count() > chips.size()) {
                QLayoutItem* item = m_chipFlow->takeAt(m_chipFlow->count() - 1);
                delete item->widget();
                delete item;
            }
            // Replaced only now, as the loop above compares with the old list.
            m_chips = std::move(chips);
        }
    }
    reportSize();
}

// Asks the layout for the height at the panel's fixed width and reports it only when it differs
// from the last one. Must run after the visibility changes and chip edits in refresh(), because
// hidden widgets take no room.
void CaptureView::reportSize()
{
    // Hidden, nothing relays the change upward on its own: the sizes are read afresh.
    m_chipRow->updateGeometry();
    if (m_cheatSheet)
        m_cheatSheet->updateGeometry();
    m_middleLayout->invalidate();
    layout()->invalidate();
    const int height = layout()->totalHeightForWidth(CapturePanel::width);
    if (height == m_reportedHeight)
        return;
    // Stored before the callback runs, so a refresh set off by it finds this height already
    // reported and stops there.
    m_reportedHeight = height;
    if (m_fit)
        m_fit(QSizeF(CapturePanel::width, height));
}

void CaptureView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the hint carries its colour in its text; the chips resolve theirs as they paint.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && m_middle == Middle::hint)
        m_hint->setText(hintHtml(Theme::appearanceOf(this)));
}

void CaptureView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Return opens the line as a note wherever the keyboard sits in the panel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        // Reached when the focused child let the key pass. A plain or Shift+Return goes to the
        // base class and commits nothing from here.
        event->accept();
        Q_EMIT commit(CaptureField::Commit::note);
        return;
    }
    QWidget::keyPressEvent(event);
}
