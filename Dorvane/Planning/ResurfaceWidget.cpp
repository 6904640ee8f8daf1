/*
 * Shows the one note that the model's resurfaceCandidate() picks, or a message when there is none,
 * and hands the user's answer back to the model. reload() is where the choice is read and the card
 * filled; it sets m_shown, and the text getters depend on that. Only the note's uuid is kept
 * between events, so shown() looks the note up again before each use. Model signals arrive through
 * scheduleReload(), while showing the card, answering and opening a note reload at once.
 */
#include "Planning/ResurfaceWidget.h"

#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Model/TodayOps.h"
#include "Planning/WidgetChrome.h"
#include "Resurface.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The note's title as a plain button that wraps.
class TitleButton : public QAbstractButton {
public:
    // Takes over the text widget as its child. The layout passes the text's wrapped height on as
    // the button's own size, so the button grows with a long title.
    TitleButton(WidgetText* text, QWidget* parent) : QAbstractButton(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        text->setParent(this);
        // The text covers the whole button, so it lets the mouse through and the button gets the
        // press and release itself.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so it must be defined; the child text does
    // the drawing.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

ResurfaceWidget::ResurfaceWidget(AppModel& model, std::function<void()> showAllNotes, QWidget* parent)
    : QWidget(parent), m_model(model), m_showAllNotes(std::move(showAllNotes))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new WidgetHeader(QStringLiteral("clock.arrow.circlepath"), Theme::purple(), QStringLiteral("Resurfaced"), this);
    layout->addWidget(m_header);
    layout->addSpacing(8);

    m_noteBox = new QWidget(this);
    auto* noteLayout = new QVBoxLayout(m_noteBox);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(0);
    // Created without a parent because TitleButton adopts it on the next line. A limit of 1000
    // lines lets a title wrap in full, while the snippet stops at 3.
    m_titleText = new WidgetText(QString(), Theme::systemFont(14, QFont::DemiBold), Theme::text(), 1000);
    m_title = new TitleButton(m_titleText, m_noteBox);
    connect(m_title, &QAbstractButton::clicked, this, &ResurfaceWidget::open);
    noteLayout->addWidget(m_title);
    noteLayout->addSpacing(2);
    m_snippet = new WidgetText(QString(), Theme::systemFont(12.5), Theme::textSecondary(), 3, m_noteBox);
    noteLayout->addWidget(m_snippet);
    noteLayout->addSpacing(12);
    auto* answers = new QHBoxLayout();
    answers->setContentsMargins(0, 0, 0, 0);
    answers->setSpacing(6);
    const WidgetButton::Look look{Theme::systemFont(12), Theme::text(), Theme::hoverFill(), 9, 26, 7, 12};
    // Each row ties a label and symbol to the model operation it runs. The label is also the key
    // that button() searches by.
    const struct {
        const char* label;
        const char* symbol;
        void (TodayOps::*operation)(Note&);
    } kinds[] = {{"Stick it", "pin", &TodayOps::stickResurfaced},
                 {"Later", "clock", &TodayOps::resurfaceLater},
                 {"Let go", "archivebox", &TodayOps::archiveNote}};
    for (const auto& kind : kinds) {
        auto* button = new WidgetButton(QString::fromLatin1(kind.symbol), QString::fromUtf8(kind.label), look, m_noteBox);
        // Copied out of the table because the table is local to the constructor and the click
        // handler outlives it.
        const auto operation = kind.operation;
        connect(button, &QAbstractButton::clicked, this, [this, operation] {
            answer([this, operation](Note& note) { (m_model.todayOps().*operation)(note); });
        });
        answers->addWidget(button);
        m_answers << button;
    }
    answers->addStretch(1);
    noteLayout->addLayout(answers);
    layout->addWidget(m_noteBox);

    // The message shares the column with m_noteBox; reload() shows one and hides the other.
    m_empty = new WidgetText(emptyMessage, Theme::bodyFont(), Theme::textSecondary(), 1000, this);
    layout->addWidget(m_empty);

    for (auto signal : {&AppModel::notesChanged, &AppModel::deskRevisionChanged})
        connect(&m_model, signal, this, &ResurfaceWidget::scheduleReload);
    // Opening a note or answering it writes its dates without a refresh of the lists.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int) {
        // Entities are compared by address, so changes to other kinds of object cause no reload.
        if (&object->entity() == &Note::entity())
            scheduleReload();
    });
    reload();
}

void ResurfaceWidget::scheduleReload()
{
    // Five changes in one turn start one timer: the first sets the flag and the other four return
    // here.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before reloading, so a change signalled during reload() can still queue another
        // one.
        m_reloadPending = false;
        reload();
    });
}

void ResurfaceWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The age is counted from now whenever the card comes back.
    reload();
}

Note* ResurfaceWidget::shown() const
{
    // Callers must expect null, at the least whenever the empty message is up.
    return m_shown ? m_model.note(m_shown) : nullptr;
}

void ResurfaceWidget::reload()
{
    Note* note = m_model.todayOps().resurfaceCandidate();
    if (!note) {
        // The title and snippet widgets keep the last note's words while hidden, which is why
        // titleText() and snippetText() test m_shown first.
        m_shown.reset();
        m_header->setTitle(QStringLiteral("Resurfaced"));
        m_noteBox->hide();
        m_empty->show();
        return;
    }
    m_shown = note->uuid();
    const QString ago = Resurface::ago(note->opened(), Clock::now(), m_model.calendar()).toLower();
    m_header->setTitle(QStringLiteral("Resurfaced · ") + ago);
    const QString title = note->title().isEmpty() ? QStringLiteral("Untitled") : note->title();
    m_titleText->setText(title);
    // The button has no text of its own and paints nothing, so its accessible name has to follow
    // the title by hand.
    m_title->setAccessibleName(title);
    m_snippet->setText(note->snippet());
    m_empty->hide();
    m_noteBox->show();
}

QString ResurfaceWidget::headerTitle() const
{
    return m_header->title();
}

QString ResurfaceWidget::shownHeaderTitle() const
{
    return m_header->shownTitle();
}

QString ResurfaceWidget::titleText() const
{
    return m_shown ? m_titleText->text() : QString();
}

QString ResurfaceWidget::snippetText() const
{
    return m_shown ? m_snippet->text() : QString();
}

QString ResurfaceWidget::emptyText() const
{
    return m_shown ? QString() : m_empty->text();
}

QAbstractButton* ResurfaceWidget::button(const QString& label) const
{
    if (label == QLatin1String("title"))
        return m_title;
    for (QAbstractButton* answer : m_answers) {
        if (answer->text() == label)
            return answer;
    }
    // A label that matches no button gives null.
    return nullptr;
}

void ResurfaceWidget::answer(const std::function<void(Note&)>& operation)
{
    // The note is looked up at the moment of the click. If it is gone nothing is run, but the
    // reload below still replaces the outdated card.
    if (Note* note = shown())
        operation(*note);
    reload();
}

void ResurfaceWidget::open()
{
    Note* note = shown();
    if (!note)
        return;
    if (m_showAllNotes)
        m_showAllNotes();
    m_model.noteOps().showNote(note->uuid());
    // Opening changes the note's dates, so the model may now choose another note.
    reload();
}
