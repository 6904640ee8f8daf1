#include "SlashMenuPanel.h"

#include "Compositing.h"
#include "EditorDoc.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NotesUI.h"
#include "UI/CardMask.h"
#include "UI/Components.h"
#include "UI/GlassSurface.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cardRadius = 12;

constexpr Qt::WindowFlags panelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;

QScreen* caretScreen(const QRect& caret)
{
    if (QScreen* screen = QGuiApplication::screenAt(caret.topLeft()))
        return screen;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

QRect SlashMenuPanel::frameFor(const QRect& caret, const QRect& visible, int count, int around)
{
    const int card = std::min(int(heightCap * visible.height()), rowHeight * count + fixedHeight);
    const int height = card + 2 * around;
    const int x = std::min(caret.left() - lead - around, visible.left() + visible.width() - cardWidth - around);
    int y = caret.top() + caret.height() + gap - around;
    if (y + height > visible.top() + visible.height())
        y = caret.top() - gap - height + around;
    // Only the right edge moves the card in and only the bottom edge flips it: near the left or top
    // edge it stays by the caret it belongs to, as a menu at the caret does.
    return {x, y, cardWidth + 2 * around, height};
}

int SlashMenuPanel::clearMargin()
{
    // A compositor that shadows the whole window would darken a clear margin into a square halo
    // over the text; there, as without a compositor, the window is the card, cut to its corners.
    return Compositing::clearMargins() ? margin : 0;
}

SlashMenuPanel::SlashMenuPanel() : QWidget(nullptr, panelFlags)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* card = new GlassSurface(cardRadius, 0.6, this);
    m_card = card;
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    card->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("Blocks"), card);
    header->setFont(Theme::systemFont(11, QFont::DemiBold));
    header->setContentsMargins(10, 4, 10, 4);
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    header->setPalette(palette);
    column->addWidget(header);
    m_scroll = new QScrollArea(card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &SlashMenuPanel::appStateChanged);
    SlashMenuPresenter::setShared(this);
}

SlashMenuPanel::~SlashMenuPanel()
{
    if (SlashMenuPresenter::shared() == this)
        SlashMenuPresenter::setShared(nullptr);
}

void SlashMenuPanel::setUI(NotesUI* ui)
{
    if (m_ui == ui)
        return;
    if (m_ui)
        disconnect(m_ui, nullptr, this, nullptr);
    m_ui = ui;
    m_filled = false;
    if (ui)
        connect(ui, &NotesUI::slashIndexChanged, this, &SlashMenuPanel::select);
}

void SlashMenuPanel::show(EditorDoc& document, const QRect& caret)
{
    m_doc = &document;
    m_caret = caret;
    setUI(&document.model().editorOps().ui());
    fill();
    QScreen* screen = caretScreen(caret);
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const int around = clearMargin();
    const QRect frame = frameFor(caret, visible, int(m_rows.size()), around);
    setGeometry(frame);
    m_card->setGeometry(around, around, cardWidth, frame.height() - 2 * around);
    // Without a clear margin the window is cut to the card.
    CardMask::apply(m_card, m_card->rect(), cardRadius, around > 0);
    if (isVisible()) {
        // A narrower query made new rows: the highlight goes back on the first.
        select();
        return;
    }
    // On the window being typed in, so it stays above it and goes with it.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && !parentWidget()) {
        setParent(active, panelFlags);
        setGeometry(frame);
    }
    // A pointer resting where the menu opens points at nothing yet.
    m_pointer = QCursor::pos();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive || !active)
        QWidget::show();
    select();
}

void SlashMenuPanel::hide()
{
    QWidget::hide();
    if (parentWidget())
        setParent(nullptr, panelFlags);
}

void SlashMenuPanel::fill()
{
    const QString query = m_ui ? m_ui->slashQuery() : QString();
    if (m_filled && query == m_query)
        return;
    m_filled = true;
    m_query = query;
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<SlashMenu::Item> items = SlashMenu::filter(query);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SlashMenu::Item item = items[i];
        const auto key = item.key.isEmpty() ? std::nullopt : std::optional<QString>(item.key);
        auto* row = new MenuRow(item.symbol, item.label, std::nullopt, key, false, rowHeight, [this, item] {
            // The document may have gone with its note page.
            if (m_doc)
                m_doc->applySlash(item);
        });
        row->setFocusPolicy(Qt::NoFocus);
        row->setProperty("slashRow", int(i));
        row->installEventFilter(this);
        m_listLayout->insertWidget(int(i), row);
        m_rows.append(row);
    }
}

void SlashMenuPanel::select()
{
    const int index = m_ui ? m_ui->slashIndex() : 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(i == index);
    if (index >= 0 && index < m_rows.size() && isVisible())
        m_scroll->ensureWidgetVisible(m_rows[index], 0, 0);
}

bool SlashMenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The highlight follows the pointer, and the keys go on from there. A row that comes to lie
    // under a pointer that did not move (the menu opening or narrowing under it) is not chosen.
    if (event->type() == QEvent::Enter && m_ui && QCursor::pos() != m_pointer) {
        m_pointer = QCursor::pos();
        const QVariant row = watched->property("slashRow");
        if (row.isValid())
            m_ui->setSlashIndex(row.toInt());
    }
    return QWidget::eventFilter(watched, event);
}

void SlashMenuPanel::appStateChanged(Qt::ApplicationState state)
{
    // The menu stays open while the app is away; only its window goes.
    if (state != Qt::ApplicationActive) {
        QWidget::hide();
        return;
    }
    if (m_doc && m_ui && m_ui->slashBlock() && !isVisible())
        QWidget::show();
}
