/*
 * Shows the kept versions of one note in a list beside a read-only preview, and restores the
 * chosen one. reload() copies what the model holds into m_versions and rebuilds the list from it,
 * so a list row and an index into m_versions mean the same version. Choices then pass through
 * select(), which sets the highlight, the restore button, the reason text and the preview
 * together. Restoring looks the stored version up again by its id. The owner's callback is run to
 * end the sheet; the view does not close itself.
 */
#include "VersionHistoryView.h"

#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Model/VersionHistory.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A symbol drawn in a token colour, for the preview's to-dos, callouts and labels.
class HistorySymbol : public QWidget {
public:
    // Keeps the dynamic colour and not a resolved one: paintEvent() resolves it on each paint, so
    // the symbol follows the widget's current appearance.
    HistorySymbol(const QString& symbol, const Theme::DynamicColor& ink, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_ink(ink)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, rect(), m_symbol, 13, m_ink.resolve(Theme::appearanceOf(this)));
    }

private:
    QString m_symbol;
    Theme::DynamicColor m_ink;
};

// The callout's tinted box and the quote's bar, drawn behind the preview line.
class HistoryBox : public QWidget {
public:
    HistoryBox(BlockKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {}

protected:
    // Kinds other than callout and quote paint nothing. The quote's bar is 3 wide and
    // versionBlock() indents its text by 10, which leaves 7 clear between them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        if (m_kind == BlockKind::callout)
            painter.fillPath(Theme::continuousRoundedRect(rect(), 8),
                Theme::withAlpha(Theme::orange().resolve(appearance), 0.12));
        else if (m_kind == BlockKind::quote)
            painter.fillRect(QRectF(0, 0, 3, height()), Theme::textTertiary().resolve(appearance));
    }

private:
    BlockKind m_kind;
};

// The one-point rule between the version list and the preview.
class HistoryRule : public QWidget {
public:
    explicit HistoryRule(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::hairline().resolve(Theme::appearanceOf(this)));
    }
};

// `ink` is passed on as a pointer, so callers give the address of a colour that Theme hands out by
// reference, not of a local copy.
QLabel* previewLabel(const QString& text, const QFont& font, const Theme::DynamicColor* ink, QWidget* parent)
{
    auto* label = new ThemedLabel(text, font, ink, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// One block of a version, read-only, by its kind.
QWidget* versionBlock(const BlockData& block, QWidget* parent)
{
    // Taken once for every kind; the divider alone makes no use of it.
    const QString text = VersionHistory::previewText(block);
    switch (block.kind) {
    case BlockKind::heading: {
        auto* label = previewLabel(text, Theme::systemFont(17, QFont::Bold), &Theme::text(), parent);
        label->setContentsMargins(0, 6, 0, 0);
        return label;
    }
    case BlockKind::subheading: {
        auto* label = previewLabel(text, Theme::systemFont(14, QFont::DemiBold), &Theme::text(), parent);
        label->setContentsMargins(0, 4, 0, 0);
        return label;
    }
    case BlockKind::todo: {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        // Each indent level moves the row 22 to the right, so level 2 starts at 44. A negative
        // indent counts as 0.
        layout->setContentsMargins(std::max(0, block.indent) * 22, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new HistorySymbol(block.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                              block.done ? Theme::accent() : Theme::textTertiary(), row),
            0, Qt::AlignTop);
        QFont font = Theme::systemFont(13);
        font.setStrikeOut(block.done);
        layout->addWidget(previewLabel(text, font, block.done ? &Theme::textSecondary() : &Theme::text(), row), 1);
        return row;
    }
    case BlockKind::callout: {
        auto* box = new HistoryBox(block.kind, parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(6);
        layout->addWidget(new HistorySymbol(QStringLiteral("lightbulb"), Theme::text(), box), 0, Qt::AlignTop);
        layout->addWidget(previewLabel(text, Theme::systemFont(13), &Theme::text(), box), 1);
        return box;
    }
    case BlockKind::quote: {
        auto* box = new HistoryBox(block.kind, parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(10, 0, 0, 0);
        layout->addWidget(previewLabel(text, Theme::systemFont(13), &Theme::textSecondary(), box));
        return box;
    }
    case BlockKind::divider:
        return new HairlineDivider(parent);
    // These two are not drawn in the preview: a symbol and the line from previewText() stand for
    // them.
    case BlockKind::database:
    case BlockKind::drawing: {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(new HistorySymbol(block.kind == BlockKind::database ? QStringLiteral("tablecells")
                                                                              : QStringLiteral("pencil.tip"),
            Theme::textSecondary(), row));
        layout->addWidget(previewLabel(text, Theme::systemFont(13), &Theme::textSecondary(), row), 1);
        return row;
    }
    default:
        return previewLabel(text, Theme::systemFont(13), &Theme::text(), parent);
    }
}

} // namespace

// Keeps the note's id and not the reference, so each later use goes through note() and can find
// that the note is gone. The header, both panes and the footer are built once here; the closing
// reload() fills them.
VersionHistoryView::VersionHistoryView(AppModel& model, Note& note, std::function<void()> done, QWidget* parent)
    : QWidget(parent), m_model(model), m_noteID(note.uuid()), m_finish(std::move(done))
{
    setFixedSize(sheetSize);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(6);
    auto* heading = new ThemedLabel(QStringLiteral("Version History"), Theme::systemFont(15, QFont::DemiBold),
        &Theme::text(), this);
    heading->setWordWrap(false);
    header->addWidget(heading);
    m_header = new ThemedLabel(QString(), Theme::systemFont(13), &Theme::textSecondary(), this);
    m_header->setWordWrap(false);
    header->addWidget(m_header, 1);
    column->addLayout(header);
    column->addWidget(new HairlineDivider(this));

    // m_body and m_empty take the same stretch in the column, and reload() shows just one of them,
    // so the sheet keeps its layout with or without versions.
    m_body = new QWidget(this);
    auto* body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_list = new QListWidget(m_body);
    m_list->setFixedWidth(210);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAccessibleName(QStringLiteral("Versions"));
    body->addWidget(m_list);
    body->addWidget(new HistoryRule(m_body));
    m_previewArea = new QScrollArea(m_body);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    m_previewArea->setWidgetResizable(true);
    body->addWidget(m_previewArea, 1);
    column->addWidget(m_body, 1);

    m_empty = new QWidget(this);
    auto* empty = new QVBoxLayout(m_empty);
    empty->addStretch();
    auto* clock = new HistorySymbol(QStringLiteral("clock"), Theme::textTertiary(), m_empty);
    clock->setFixedSize(34, 34);
    empty->addWidget(clock, 0, Qt::AlignHCenter);
    auto* emptyTitle = new ThemedLabel(QStringLiteral("No Earlier Versions"), Theme::systemFont(17, QFont::DemiBold),
        &Theme::text(), m_empty);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyTitle);
    auto* emptyText = new ThemedLabel(
        QStringLiteral("A version is kept when you come back to a note after 5 minutes, or change 200+ characters."),
        Theme::systemFont(12), &Theme::textSecondary(), m_empty);
    emptyText->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyText);
    empty->addStretch();
    column->addWidget(m_empty, 1);

    column->addWidget(new HairlineDivider(this));
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(12, 12, 12, 12);
    m_reason = new ThemedLabel(QString(), Theme::systemFont(11.5), &Theme::textSecondary(), this);
    footer->addWidget(m_reason, 1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    // In a dialog, an auto-default button becomes the default one while it has the focus. Turning
    // that off here leaves the role with the restore button.
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &VersionHistoryView::finish);
    footer->addWidget(m_done);
    m_restore = new QPushButton(QStringLiteral("Restore This Version"), this);
    m_restore->setDefault(true);
    connect(m_restore, &QPushButton::clicked, this, &VersionHistoryView::restoreSelected);
    footer->addWidget(m_restore);
    column->addLayout(footer);

    // Runs when the user moves through the list; the code's own changes to the list are made with
    // its signals blocked. Row -1, meaning no current row, is ignored.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_versions.size())
            select(m_versions.at(row).uuid);
    });
    reload();
}

// Null when the model no longer has the note; reload() and restoreSelected() both check for it.
Note* VersionHistoryView::note() const
{
    return m_model.note(m_noteID);
}

// Drops the snapshot and reads everything again. With the note gone the title falls back to
// "Untitled" and no versions are added, so the empty pane shows. The selection is not carried
// over: it goes to the first version, or to none.
void VersionHistoryView::reload()
{
    m_versions.clear();
    Note* current = note();
    const QString title = current ? VersionHistory::shownTitle(current->title()) : QStringLiteral("Untitled");
    m_header->setText(QStringLiteral("· ") + title);
    if (current) {
        // The rows bring the order, the time texts and the restore blocker; the stored versions
        // bring title and content. The two are matched by uuid. The relative times are worked out
        // from the clock at this moment and do not advance until the next reload.
        const QList<VersionHistory::Row> rows = VersionHistory::rows(m_model, *current, Clock::now());
        const QList<NoteVersion*> stored = m_model.noteOps().versions(m_noteID);
        for (const VersionHistory::Row& row : rows) {
            const auto found = std::find_if(stored.cbegin(), stored.cend(),
                [&](const NoteVersion* v) { return v->uuid() == row.uuid; });
            // A row without a stored version is left out, as there would be nothing to preview or
            // restore.
            if (found == stored.cend())
                continue;
            m_versions.append(Version{row.uuid, (*found)->title(), VersionHistory::blocks(**found), row.when, row.relative,
                row.whyNotRestorable});
        }
    }
    // A soft selection, so the row's own text colours stay readable on it.
    QPalette colours = m_list->palette();
    colours.setColor(QPalette::Highlight, Theme::accentSoft().resolve(Theme::appearanceOf(this)));
    m_list->setPalette(colours);
    {
        // A change of the current row during the rebuild would otherwise call select() while the
        // list and m_versions do not match yet.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const Version& version : m_versions) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, version.uuid);
            // The item has no text of its own, since the cell widget shows it, so a screen reader
            // needs it given here.
            item->setData(Qt::AccessibleTextRole, QString(version.when + QStringLiteral(", ") + version.relative));
            auto* cell = new QWidget(m_list);
            auto* lines = new QVBoxLayout(cell);
            lines->setContentsMargins(10, 6, 10, 6);
            lines->setSpacing(2);
            auto* when = new ThemedLabel(version.when, Theme::systemFont(12.5, QFont::Medium), &Theme::text(), cell);
            when->setWordWrap(false);
            lines->addWidget(when);
            auto* ago = new ThemedLabel(version.relative, Theme::systemFont(11), &Theme::textSecondary(), cell);
            ago->setWordWrap(false);
            lines->addWidget(ago);
            // The list does not size a row from its item widget; without this hint the two lines
            // could be cut off.
            item->setSizeHint(cell->sizeHint());
            m_list->setItemWidget(item, cell);
        }
    }
    m_body->setVisible(!m_versions.isEmpty());
    m_empty->setVisible(m_versions.isEmpty());
    // Clears the id from the earlier snapshot before the first new version, if there is one, is
    // chosen.
    m_selected.reset();
    select(m_versions.isEmpty() ? std::nullopt : std::optional<QUuid>(m_versions.first().uuid));
}

// Null when nothing is chosen or the chosen id is not in m_versions. The pointer goes into that
// list, so it must not be kept across a reload().
const VersionHistoryView::Version* VersionHistoryView::selectedVersion() const
{
    if (!m_selected)
        return nullptr;
    for (const Version& version : m_versions) {
        if (version.uuid == *m_selected)
            return &version;
    }
    return nullptr;
}

// Brings the whole sheet in line with one choice, from a click or from code. The id is stored
// first because the helpers called below all read m_selected. An empty optional clears the
// highlight, disables restoring and shows the placeholder.
void VersionHistoryView::select(const std::optional<QUuid>& version)
{
    m_selected = version;
    const Version* chosen = selectedVersion();
    {
        // Without the blocker, setCurrentRow() would signal back into select() and the preview
        // would be built twice.
        const QSignalBlocker blocker(m_list);
        // The distance from the start of the list is the row: the third version gives 2. With
        // nothing chosen, -1 clears the current row.
        m_list->setCurrentRow(chosen ? int(chosen - m_versions.constData()) : -1);
    }
    m_restore->setEnabled(canRestore());
    m_reason->setText(restoreBlocker());
    m_restore->setToolTip(restoreBlocker());
    showPreview();
}

// Empty in two cases: the version can be restored, or none is chosen. Ask canRestore() to tell
// them apart.
QString VersionHistoryView::restoreBlocker() const
{
    const Version* chosen = selectedVersion();
    return chosen ? chosen->blocker : QString();
}

bool VersionHistoryView::canRestore() const
{
    const Version* chosen = selectedVersion();
    return chosen && chosen->blocker.isEmpty();
}

// Builds a new page each time and does not alter the old one.
void VersionHistoryView::showPreview()
{
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    if (const Version* chosen = selectedVersion()) {
        auto* title = previewLabel(VersionHistory::shownTitle(chosen->title), Theme::systemFont(22, QFont::Bold),
            &Theme::text(), page);
        title->setContentsMargins(0, 0, 0, 6);
        column->addWidget(title);
        // A version whose blocks are absent still shows its title, with nothing under it.
        for (const BlockData& block : chosen->blocks.value_or(QList<BlockData>()))
            column->addWidget(versionBlock(block, page));
    } else {
        column->addSpacing(60);
        auto* none = new ThemedLabel(QStringLiteral("Choose a version"), Theme::systemFont(13), &Theme::textSecondary(), page);
        none->setAlignment(Qt::AlignHCenter);
        column->addWidget(none);
    }
    column->addStretch();
    // The scroll area deletes its earlier page when it gets a new one, so m_preview has to be
    // moved to the new page right after.
    m_previewArea->setWidget(page);
    m_preview = page;
}

// Collects the text of each label on the page, at any depth, title included. Symbols and dividers
// add nothing, and with no version chosen the placeholder's text is what comes back.
QStringList VersionHistoryView::previewTexts() const
{
    QStringList texts;
    if (!m_preview)
        return texts;
    for (const QLabel* label : m_preview->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

void VersionHistoryView::restoreSelected()
{
    Note* current = note();
    // canRestore() also proves that m_selected holds a value, which the loop below dereferences.
    if (!current || !canRestore())
        return;
    // Read from the model again, because m_versions holds only copies and restore() needs the
    // stored object. If that version has gone in the meantime, nothing happens and the sheet stays
    // open.
    const QList<NoteVersion*> stored = m_model.noteOps().versions(m_noteID);
    for (NoteVersion* version : stored) {
        if (version->uuid() == *m_selected) {
            // The sheet ends only when the restore reports success; otherwise it stays as it is.
            if (VersionHistory::restore(m_model, *current, *version))
                finish();
            return;
        }
    }
}

// Done, Escape and a successful restore all end here. Without a callback the call does nothing.
void VersionHistoryView::finish()
{
    if (m_finish)
        m_finish();
}

// The constructor's snapshot may be old by the time the sheet appears, or appears again, so
// versions and relative times are read anew.
void VersionHistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void VersionHistoryView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish();
        return;
    }
    // Return and the keypad's Enter restore from anywhere in the sheet, as long as the focused
    // child passes the key on. When the choice cannot be restored, the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && canRestore()) {
        restoreSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}
