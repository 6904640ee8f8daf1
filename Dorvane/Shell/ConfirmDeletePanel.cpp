/*
 * Asks whether an item should really be deleted, in a small glass window of its own. The presenter
 * builds a new panel for each question, wires its signals to the caller's two callbacks, places it
 * above the middle of the screen and shows it. A click on either button reaches the answer
 * callback with the checkbox's state, while Escape reaches the other callback without it. Neither
 * path hides the window: the prompt stays up until the presenter's close() runs, which also hands
 * the focus back.
 */
#include "Shell/ConfirmDeletePanel.h"

#include "UI/AboveDesk.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/GlassSurface.h"
#include "UI/Icons.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Shared by the shadow, the painted glass and the window mask, so that all three follow the same
// corner.
constexpr qreal kRadius = 14;
constexpr qreal kScrim = 0.6;

const Shadow& promptShadow()
{
    static const Shadow shadow{QColor(0, 0, 0, 64), 20, QPointF(0, 10)};
    return shadow;
}

// The red trash symbol beside the text; it says nothing a screen reader needs.
class TrashSymbol : public QWidget {
public:
    explicit TrashSymbol(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at every paint, so the symbol needs no entry in applyColors().
        Icons::paint(painter, QRectF(rect()), u"trash", 18, Theme::red().resolve(Theme::appearanceOf(this)));
    }
};

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Titles and texts come from the user's stickies and rows.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // Wrapping makes the height depend on the width, which is why the panel asks for
    // heightForWidth() when it sizes itself.
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void setForeground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace

ConfirmDeleteView::ConfirmDeleteView(const QString& title, const QString& detail, bool translucent, QWidget* parent)
    : QWidget(parent)
    , m_translucent(translucent)
{
    setObjectName(QStringLiteral("ConfirmDeleteView"));
    // 30 of margin plus 16 of inset puts the content 46 from the window's edge and leaves it 268
    // of the surface's 300.
    const int outer = margin + inset;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(outer, outer, outer, outer);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->setAlignment(Qt::AlignTop);
    header->addWidget(new TrashSymbol(this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = plainLabel(title, Theme::systemFont(13, QFont::DemiBold), this);
    m_title->setAccessibleName(title);
    m_detail = plainLabel(detail, Theme::systemFont(12), this);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    header->addLayout(texts, 1);
    column->addLayout(header);

    m_suppress = new QCheckBox(QStringLiteral("Don’t ask again"), this);
    m_suppress->setFont(Theme::systemFont(12));
    auto* suppressRow = new QHBoxLayout;
    // The symbol's 26 plus the header's spacing of 10: the checkbox lines up with the texts above
    // it.
    suppressRow->setContentsMargins(36, 0, 0, 0);
    suppressRow->addWidget(m_suppress);
    suppressRow->addStretch(1);
    column->addLayout(suppressRow);

    const QFont buttonFont = Theme::systemFont(12.5, QFont::Medium);
    m_cancel = new PillButton(QStringLiteral("Cancel"), PillButtonStyle{Theme::accent(), Theme::DynamicColor(QColor(Qt::white)), 26}, this);
    m_delete = new PillButton(QStringLiteral("Delete"), PillButtonStyle{Theme::controlFill(), Theme::red(), 26}, this);
    for (PillButton* button : {m_cancel, m_delete}) {
        button->setFont(buttonFont);
        button->setAccessibleName(button->text());
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(false, suppress()); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] { Q_EMIT answered(true, suppress()); });
    // paintEvent() reads the contrast and transparency options afresh, so a repaint is enough to
    // follow a change.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));

    // 300 + 2 × 30 = 360. The panel's fittingSize() reads this width, so it has to be set before
    // the constructor ends.
    setFixedWidth(surfaceWidth + 2 * margin);
    applyColors();
}

bool ConfirmDeleteView::suppress() const
{
    return m_suppress->isChecked();
}

QRectF ConfirmDeleteView::surfaceRect() const
{
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void ConfirmDeleteView::applyColors()
{
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    setForeground(m_title, Theme::text().resolve(appearance));
    setForeground(m_suppress, Theme::text().resolve(appearance));
    setForeground(m_detail, Theme::textSecondary().resolve(appearance));
}

void ConfirmDeleteView::changeEvent(QEvent* event)
{
    // applyColors() sets palettes on the child widgets only, so it does not bring this event back
    // to the view.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void ConfirmDeleteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = surfaceRect();
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    GlassSurface::Look look = GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    // The shadow is painted first so that the glass lies over it. Without translucency it is left
    // out, since the panel's mask cuts the margin away; only the glass look is replaced then, any
    // other look stays as chosen.
    if (m_translucent) {
        paintShadow(painter, surface, kRadius, promptShadow());
    } else if (look == GlassSurface::Look::glass) {
        // Glass needs a compositor behind the window; without one the surface is opaque.
        look = GlassSurface::Look::opaque;
    }
    GlassSurface::paint(painter, surface, kRadius, kScrim, Theme::appearanceOf(this), look);
}

ConfirmDeletePanel::ConfirmDeletePanel(const ConfirmDeletePresenter::Content& content, bool translucent)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(new ConfirmDeleteView(content.title, content.detail, translucent, this))
{
    setObjectName(QStringLiteral("ConfirmDeletePanel"));
    setAccessibleName(QStringLiteral("alert"));
    setAccessibleDescription(content.announcement);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Qt needs this attribute before the native window is created, so it is set here and not when
    // the panel is shown.
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    const QSize size = fittingSize();
    setFixedSize(size);
    if (!translucent) {
        // Without a compositor a translucent margin renders black: cut the window to the glass.
        const QRectF surface = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(
            ConfirmDeleteView::margin, ConfirmDeleteView::margin, -ConfirmDeleteView::margin, -ConfirmDeleteView::margin);
        // The mask is computed once from the final size, so it relies on the size having been
        // fixed above. At 360 × 200 it keeps the 300 × 140 area that starts at (30, 30).
        setMask(QRegion(Theme::continuousRoundedRect(surface, kRadius).toFillPolygon().toPolygon()));
    }
}

QSize ConfirmDeletePanel::fittingSize() const
{
    const int width = m_view->width();
    // -1 stands for a layout that cannot tell its height from a width; the size hint's height is
    // used instead.
    int height = m_view->hasHeightForWidth() ? m_view->heightForWidth(width) : -1;
    if (height <= 0)
        height = m_view->sizeHint().height();
    if (width < 10 || height < 10)
        return QSize(360, 200);
    return QSize(width, height);
}

QRect ConfirmDeletePanel::frameFor(const QRect& visibleFrame, const QSize& size)
{
    const QRectF frame(visibleFrame);
    // For a 1920 × 1080 frame at the origin and a 360 × 200 panel, left is 960 - 180 = 780, bottom
    // is 540 - 129.6 = 410.4, and the result starts at (780, 210).
    const qreal left = frame.center().x() - size.width() / 2.0;
    // Qt's y grows downward: the bottom edge sits 12 % of the height above the middle.
    const qreal bottom = frame.center().y() - 0.12 * frame.height();
    return QRectF(left, bottom - size.height(), size.width(), size.height()).toRect();
}

void ConfirmDeletePanel::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier, so that one is ignored; Return with
    // Shift or Ctrl is not taken here.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return is "Cancel", never "Delete".
        m_view->cancelButton()->click();
        return;
    }
    // QDialog turns Escape into reject().
    QDialog::keyPressEvent(event);
}

void ConfirmDeletePanel::reject()
{
    // Escape and the window manager's close: the model decides, and takes the window away.
    Q_EMIT escaped();
}

ConfirmDeletePanelPresenter::ConfirmDeletePanelPresenter(bool translucent, QObject* parent)
    : QObject(parent)
    , m_translucent(translucent)
{
}

ConfirmDeletePanelPresenter::~ConfirmDeletePanelPresenter()
{
    // The panel has no Qt parent, so it is deleted here; when none is open the pointer is null and
    // this does nothing.
    delete m_panel;
}

void ConfirmDeletePanelPresenter::open(const Content& content, Answer answer, std::function<void()> escape)
{
    // A second question replaces the first, whose callbacks are not called. Closing comes first
    // because close() uses and clears the remembered window.
    if (m_panel)
        close();
    // Read before the new panel shows, or the prompt could be remembered itself. It is null when
    // no window of the app is active, and close() then activates nothing.
    m_restoreKey = QApplication::activeWindow();
    auto* panel = new ConfirmDeletePanel(content, m_translucent);
    m_panel = panel;
    // The panel is the context object, so the connection and the callback it holds go away with
    // it.
    connect(panel->view(), &ConfirmDeleteView::answered, panel,
        [answer = std::move(answer)](bool perform, bool dontAskAgain) {
            if (answer)
                answer(perform, dontAskAgain);
        });
    connect(panel, &ConfirmDeletePanel::escaped, panel, [escape = std::move(escape)] {
        if (escape)
            escape();
    });

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (screen)
        panel->setGeometry(ConfirmDeletePanel::frameFor(screen->availableGeometry(), panel->size()));
    // Not modal, yet a question all the same: above the floating stickies until answered.
    AboveDesk::showQuestion(*panel);

    QAccessibleEvent event(panel, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    Q_EMIT announced(content.announcement);
}

void ConfirmDeletePanelPresenter::close()
{
    if (m_panel) {
        m_panel->hide();
        // The callback may call close() from inside the panel's own signal, so deletion waits for
        // the event loop. The pointer is cleared at once, so panel() is null and a new prompt can
        // open before the old one is gone.
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    // Also null when the remembered window was destroyed while the prompt was open.
    if (m_restoreKey) {
        m_restoreKey->activateWindow();
        m_restoreKey = nullptr;
    }
}
