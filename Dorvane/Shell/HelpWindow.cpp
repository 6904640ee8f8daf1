/*
 * Shows the shortcut table and the shorthand examples in one scrolling window. HelpWindow builds
 * it at the first show; on later ones it has HelpView rebuild the table from the current hot keys.
 * A clicked example travels from the cheat sheet through a callback to HelpWindow::tryInCapture
 * and on to Quick Capture. Moves and resizes of the visible window go to the settings, from which
 * the next window made takes its size but not its position.
 */
#include "HelpWindow.h"

#include "Capture/CheatSheetView.h"
#include "HotKeys.h"
#include "Model/CapturePanelService.h"
#include "Shell/AppPlatform.h"
#include "Store/HotKeyName.h"
#include "UI/AboveDesk.h"
#include "UI/KeyCaps.h"
#include "UI/Theme.h"
#include "UI/ThemedLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString kFrameKey = QStringLiteral("windowFrames/HelpWindow");

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved at each paint, so the line takes on the widget's current
        // appearance without being told of a change.
        QPainter painter(this);
        painter.fillRect(rect(), Theme::hairline().resolve(Theme::appearanceOf(this)));
    }
};

// Empties a layout together with its widgets. Deleting a layout leaves its widgets alive as
// children of the view, so without the recursion the key caps of the nested rows would stay behind
// after a reload.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        // A nested layout is its own item.
        if (QLayout* child = item->layout())
            clearLayout(child);
        delete item;
    }
}

} // namespace

HelpView::HelpView(const HotKeys* hotKeys, std::function<void(const QString&)> tryInCapture, QWidget* parent)
    : QWidget(parent)
    , m_hotKeys(hotKeys)
    , m_tryInCapture(std::move(tryInCapture))
    , m_grid(new QGridLayout)
{
    setFont(Theme::bodyFont());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    stack->addWidget(new SectionHeader(QStringLiteral("Shortcuts"), true, this));
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(7);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Column 2 holds no widget: its stretch takes the spare width, so titles and key caps stay
    // side by side at the left.
    m_grid->setColumnStretch(2, 1);
    stack->addLayout(m_grid);
    stack->addWidget(new Divider(this));
    stack->addWidget(new SectionHeader(QStringLiteral("Shorthand"), true, this));
    stack->addWidget(new ThemedLabel(
        tr("Type these anywhere — Quick Capture, a sticky, or a checklist item. Click one to try it."),
        Theme::bodyFont(), &Theme::textSecondary(), this));
    // Looks at the callback when an entry is clicked; calling an empty std::function would throw,
    // so a view made without one ignores the click.
    auto tryIt = [this](const QString& text) {
        if (m_tryInCapture)
            m_tryInCapture(text);
    };
    stack->addWidget(new CheatSheetView(tryIt, tryIt, this));
    stack->addWidget(new ThemedLabel(tr("Changes to shortcuts: Settings › Shortcuts."), Theme::systemFont(11.5),
                                     &Theme::textTertiary(), this));
    reload();
}

QString HelpView::keyCaption(const QString& portable)
{
    return QKeySequence::fromString(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QList<HelpView::Row> HelpView::rows(const HotKeys* hotKeys)
{
    // Without hot keys each of these captions is empty, and the table still lists every row with
    // the captions that need none.
    auto hot = [hotKeys](const QString& name) { return hotKeys ? hotKeys->displayText(name) : QString(); };
    // The row of desktop sets reads entries 0 to 2, so the list must hold at least three names.
    const QStringList& sets = HotKeyName::sets();
    return {
        {QStringLiteral("Quick capture"), {hot(HotKeyName::capture), QStringLiteral("or Q on a sticky")}},
        {QStringLiteral("Command palette"), {keyCaption(QStringLiteral("Ctrl+K")), hot(HotKeyName::palette)},
         {keyCaption(QStringLiteral("Ctrl+K"))}},
        {QStringLiteral("Act on an alert from the keyboard"), {hot(HotKeyName::alerts)}},
        {QStringLiteral("New sticky"), {hot(HotKeyName::newSticky), keyCaption(QStringLiteral("Ctrl+Shift+N"))},
         {keyCaption(QStringLiteral("Ctrl+Shift+N"))}},
        {QStringLiteral("Paste clipboard as sticky"), {hot(HotKeyName::pasteAsSticky)}},
        {QStringLiteral("Hide / show all stickies"),
         {hot(HotKeyName::toggleHidden), keyCaption(QStringLiteral("Ctrl+Alt+H"))}, {keyCaption(QStringLiteral("Ctrl+Alt+H"))}},
        {QStringLiteral("Presentation Mode"), {hot(HotKeyName::presentation)}},
        {QStringLiteral("Desktop sets"), {hot(sets.at(0)), hot(sets.at(1)), hot(sets.at(2))}},
        {QStringLiteral("Slash menu in a note"), {QStringLiteral("/")}},
        {QStringLiteral("Subtask (in a to-do)"), {QStringLiteral("Tab"), keyCaption(QStringLiteral("Shift+Tab"))}},
        {QStringLiteral("Markdown shortcuts"),
         {QStringLiteral("[]"), QStringLiteral("#"), QStringLiteral("##"), QStringLiteral(">"), QStringLiteral("---"),
          QStringLiteral("!")}},
        {QStringLiteral("Link a note"), {QStringLiteral("[[Title]]")}},
        {QStringLiteral("Make a pad"), {QStringLiteral("drop a sticky on a sticky")}},
        {QStringLiteral("Peel a sheet off a pad"), {QStringLiteral("drag its corner")}},
        {QStringLiteral("Collapse / open a pad"), {QStringLiteral("click the count on its tab")}},
        {QStringLiteral("Send capture to a pad"), {QStringLiteral("@padname")}},
        {QStringLiteral("Shorthand in any sticky"), {QStringLiteral("+2m"), QStringLiteral("5p"), QStringLiteral("!!!")}},
        {QStringLiteral("Timer on a sticky"), {QStringLiteral("~25m")}},
        {QStringLiteral("Paste a list as a checklist"), {keyCaption(QStringLiteral("Ctrl+V")) + QStringLiteral(" in Quick Capture")}},
        {QStringLiteral("Remind me"), {keyCaption(QStringLiteral("Ctrl+R"))}, {keyCaption(QStringLiteral("Ctrl+R"))}},
        {QStringLiteral("Pin note to desktop"), {keyCaption(QStringLiteral("Ctrl+P"))}, {keyCaption(QStringLiteral("Ctrl+P"))}},
    };
}

void HelpView::reload()
{
    clearLayout(m_grid);
    m_rows = rows(m_hotKeys);
    int line = 0;
    for (const Row& row : m_rows) {
        auto* title = new QLabel(this);
        title->setTextFormat(Qt::PlainText);
        title->setText(row.title);
        m_grid->addWidget(title, line, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* caps = new QHBoxLayout;
        caps->setSpacing(4);
        // With no hot key for a new sticky, that row's keys are an empty text and Ctrl+Shift+N,
        // and only the second gets a cap. The stored row keeps both.
        for (const QString& key : row.keys) {
            if (!key.isEmpty())
                caps->addWidget(new Kbd(key, this), 0, Qt::AlignVCenter);
        }
        caps->addStretch(1);
        m_grid->addLayout(caps, line, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++line;
    }
}

HelpWindow::HelpWindow(const HotKeys* hotKeys, CapturePanelService* capture, AppPlatform* app, QSettings* settings,
                       QObject* parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_capture(capture)
    , m_app(app)
    , m_settings(settings)
{
}

HelpWindow::~HelpWindow()
{
    // The window has no parent to delete it, and its view's callback holds this object, so it must
    // not live longer than this. The QPointer is null if the window was never made or has already
    // gone.
    delete m_window;
}

void HelpWindow::create()
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Shortcuts & Shorthand"));
    window->resize(width, height);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(window);
    // The view is resized with the scroll area, which matters because there is no horizontal bar
    // to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(520, 420);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = new HelpView(m_hotKeys, [this](const QString& text) { tryInCapture(text); }, scroll);
    scroll->setWidget(m_view);
    layout->addWidget(scroll);

    // The remembered size applies; the new window then opens centred.
    if (m_settings) {
        // A key that was never stored reads as a null rectangle, which is not valid, so the
        // default of 620 by 640 stays.
        const QRect saved = m_settings->value(kFrameKey).toRect();
        if (saved.isValid())
            window->resize(saved.size());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Uses the window's size, so it must follow the resize above. On a free area of 1920 by
        // 1040 at the origin, a 620 by 640 window lands with its top left at 650, 200.
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(this);
    m_window = window;
}

void HelpWindow::show()
{
    // A new view fills its own table, so only a kept window needs the reload.
    if (!m_window)
        create();
    else
        m_view->reload();
    if (m_app)
        m_app->activate();
    AboveDesk::bringToFront(*m_window);
}

void HelpWindow::tryInCapture(const QString& text)
{
    if (m_capture)
        m_capture->show(text);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only a visible window is stored, so what is set while it is hidden does not replace the
    // remembered frame. The geometry leaves out the title bar and borders, as resize does, so the
    // size does not grow from one run to the next. The event is only watched and still reaches the
    // window.
    if (watched == m_window && m_settings && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && m_window->isVisible())
        m_settings->setValue(kFrameKey, m_window->geometry());
    return QObject::eventFilter(watched, event);
}
