/*
 * Shows one sketch sticky as an editable title above an ink canvas and keeps both in step with the
 * store. Edits leave through callbacks that find the sticky by its id and hand the change to
 * SketchOperations; they come back as objectChanged, which runs refresh. The tool takes a separate
 * route: InkToolStore holds it per sticky id, and toolChanged brings it to the canvas. No Sticky
 * pointer is kept between calls, so once the id finds nothing, edits and refreshes do nothing.
 */
#include "Bodies/SketchBody.h"

#include "Model/AppModel.h"
#include "Model/InkTool.h"
#include "Model/SketchOperations.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/InkCanvas.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int titlePadding = 14;
constexpr int canvasPadding = 6;

} // namespace

SketchBody::SketchBody(AppModel& model, const QUuid& stickyID, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(QStringLiteral("Sketch"));
    m_title->setFrame(false);
    m_title->setFont(Theme::systemFont(14, QFont::DemiBold));
    m_title->setTextMargins(0, 0, 0, 0);
    // Only a click puts the caret in the title: a window that becomes key keeps "e" and "p" for the canvas.
    m_title->setFocusPolicy(Qt::ClickFocus);
    m_title->setAccessibleName(QStringLiteral("Sketch title"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(titlePadding, 0, titlePadding, 0);
    titleRow->addWidget(m_title);
    stack->addLayout(titleRow);

    m_canvas = new InkCanvas(this);
    auto* canvasRow = new QHBoxLayout;
    canvasRow->setContentsMargins(canvasPadding, 0, canvasPadding, 0);
    canvasRow->addWidget(m_canvas);
    stack->addLayout(canvasRow, 1);

    const QUuid id = m_id;
    // textEdited fires for the user's edits and not for setText, so the title that refresh puts in
    // is not written back to the store as a new edit.
    connect(m_title, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(id))
            SketchOperations::setTitle(model, *sticky, text);
    });
    m_canvas->onAdd = [this, id](const Stroke& stroke) {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(id))
            SketchOperations::addStroke(model, *sticky, stroke);
    };
    m_canvas->onReplace = [this, id](const QList<Stroke>& strokes) {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(id))
            SketchOperations::replaceStrokes(model, *sticky, strokes);
    };
    // The mode goes to the shared store under this sticky's id rather than straight to the canvas;
    // toolChanged for that id is what makes refreshTool read the tool again.
    m_canvas->setModeHandler([id](InkTool::Mode mode) { InkToolStore::shared().setMode(mode, id); });

    connect(&model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        auto* sticky = dynamic_cast<Sticky*>(object);
        if (!sticky || sticky->uuid() != m_id)
            return;
        // These four fields are what refresh and applyColours show; a newly displayed field needs
        // its case here, or its changes stay unseen until another one triggers a refresh.
        switch (attribute) {
        case Sticky::Attr::strokesData:
        case Sticky::Attr::inkRaw:
        case Sticky::Attr::listTitle:
        case Sticky::Attr::colorRaw:
            refresh();
            break;
        default:
            break;
        }
    });
    connect(&InkToolStore::shared(), &InkToolStore::toolChanged, this, [this](const QUuid& changed) {
        if (changed == m_id)
            refreshTool();
    });
    refresh();
    refreshTool();
}

QString SketchBody::accessibleLabel(qsizetype strokes)
{
    return QStringLiteral("Sketch, ") + QString::number(strokes) + QStringLiteral(" strokes");
}

void SketchBody::refresh()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const QList<Stroke> strokes = sticky->strokes();
    m_canvas->setStrokes(strokes);
    m_canvas->setInk(sticky->inkRaw());
    m_canvas->setAccessibleName(accessibleLabel(strokes.size()));
    // Typing is not interrupted by its own write coming back.
    if (!m_title->hasFocus() && m_title->text() != sticky->listTitle())
        m_title->setText(sticky->listTitle());
    applyColours();
}

void SketchBody::refreshTool()
{
    m_canvas->setTool(InkToolStore::shared().tool(m_id));
}

// Resolves the paper's ink for the widget's current appearance, so it has to run again when either
// the sticky's colour or the appearance changes: refresh covers the first, changeEvent the second.
void SketchBody::applyColours()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const QColor ink = inkColor(sticky->color()).resolve(Theme::appearanceOf(this));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Text, ink);
    QColor placeholder = ink;
    placeholder.setAlphaF(0.45);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Base, Qt::transparent);
    // The palette is set on the title and not on this widget, so changeEvent here is not triggered
    // again by its own work.
    m_title->setPalette(palette);
}

void SketchBody::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
    QWidget::changeEvent(event);
}
