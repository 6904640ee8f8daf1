/*
 * Shows the Today and Up Next widgets as previews in a scrolling grid and reports the one picked.
 * Each preview is a real view given the snapshot, wrapped in a tile that takes the click or key
 * press; the tile's callback emits chosen(), and adding the widget is left to whoever listens. The
 * constructor also keeps the size that shows the whole grid, and fitInto() starts from it each
 * time, so an earlier fit to a small area does not limit a later one.
 */
#include "WidgetGallery.h"

#include "TodayView.h"
#include "UpNextView.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A preview that adds its widget when clicked, or when Space or Return is pressed on it; Tab
// walks the previews and the one that has the keyboard is ringed.
class GalleryTile : public QWidget {
public:
    GalleryTile(WidgetView* view, std::function<void()> chosen)
        : m_chosen(std::move(chosen))
    {
        auto* layout = new QVBoxLayout(this);
        // Room for the ring around the preview.
        layout->setContentsMargins(ring, ring, ring, ring);
        layout->addWidget(view);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(view->accessibleName());
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that was pressed, even outside it: letting go off the
        // tile cancels the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_chosen();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The keypad's Enter arrives with KeypadModifier set, so that modifier is let through.
        // Auto-repeat is refused below, or a held key would choose again and again.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && !event->isAutoRepeat()
            && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            m_chosen();
            return;
        }
        // The base class ignores the key, so it goes up to the parents; that is how Escape reaches
        // the gallery from a focused tile.
        QWidget::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // The ring depends on hasFocus(), so it needs a repaint here and when focus leaves.
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
        // The pen is centred on the outline, so an inset of half its 2.5 width keeps the stroke
        // inside the tile. It fills the outer 2.5 of the 4 pixel margin and leaves 1.5 clear
        // before the preview.
        const QRectF bounds = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
        painter.drawRoundedRect(bounds, 14, 14);
    }

private:
    static constexpr int ring = 4;
    std::function<void()> m_chosen;
};

} // namespace

WidgetGallery::WidgetGallery(const WidgetSnapshot& preview, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromUtf8(title));
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setSpacing(16);
    grid->setContentsMargins(20, 20, 20, 20);
    int row = 0;
    // Each call fills three grid rows: the name, the description and the previews. Today takes
    // rows 0 to 2 and Up Next 3 to 5; the texts span three columns, one for each of Today's sizes.
    const auto addWidget = [&](const char* name, const char* description, const QString& kind, const QList<WidgetFamily>& families,
                               const std::function<WidgetView*(WidgetFamily)>& make) {
        auto* heading = new QLabel(QString::fromUtf8(name));
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        heading->setTextFormat(Qt::PlainText);
        auto* about = new QLabel(QString::fromUtf8(description));
        about->setTextFormat(Qt::PlainText);
        grid->addWidget(heading, row++, 0, 1, 3);
        grid->addWidget(about, row++, 0, 1, 3);
        int column = 0;
        for (WidgetFamily family : families) {
            WidgetView* view = make(family);
            // Drawn at the snapshot's own time, so what was ahead when it was made is still shown.
            view->setEntry(preview, preview.generated);
            // kind and family are captured by value because the callback outlives this call.
            grid->addWidget(new GalleryTile(view, [this, kind, family] { Q_EMIT chosen(kind, family); }), row, column++,
                            Qt::AlignTop | Qt::AlignLeft);
        }
        ++row;
    };
    addWidget(TodayView::displayName, TodayView::description, QString::fromLatin1(TodayView::kind),
              {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large},
              [](WidgetFamily family) { return new TodayView(family); });
    addWidget(UpNextView::displayName, UpNextView::description, QString::fromLatin1(UpNextView::kind),
              {WidgetFamily::small, WidgetFamily::medium}, [](WidgetFamily family) { return new UpNextView(family); });
    auto* scroll = new QScrollArea;
    // The scroll area takes ownership of content, whose layout has to be set by now.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    // Tab goes from preview to preview, not through the scroll area.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Read once every tile is in the grid, as the hint covers only what has been added.
    m_natural = content->sizeHint() + QSize(24, 24);
    resize(m_natural);
}

void WidgetGallery::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the gallery without adding a widget, as closing it by its frame does.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetGallery::fitInto(const QRect& area)
{
    // The window manager's frame is not known before the window is shown: room is left for it.
    const QSize frame(16, 48);
    // In an area of 1280 × 720 the window is at most 1264 × 672. The lower bound of 1 × 1 matters
    // when the area is smaller than the frame.
    const QSize size = m_natural.boundedTo(area.size() - frame).expandedTo(QSize(1, 1));
    // In that area a window of 1000 × 600 puts its frame (1280 - 1000 - 16) / 2 = 132 from the
    // left and (720 - 600 - 48) / 2 = 36 from the top.
    resize(size);
    // The frame's corner, so the framed window is centred in the area.
    move(area.topLeft() + QPoint((area.width() - size.width() - frame.width()) / 2, (area.height() - size.height() - frame.height()) / 2));
}
