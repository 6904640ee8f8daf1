/*
 * Builds the page shown in place of a locked note's content: a lock symbol, the title, a notice
 * and an Unlock button. The button and the Return key both lead to unlock, which asks the shared
 * lock service. The view does not swap itself out; the note's page listens for the unlock notice
 * and changes what it shows. The note is looked up by id at each use, so a note that is gone
 * leaves a general title and an unlock that does nothing.
 */
#include "LockedNoteView.h"

#include "Graphemes.h"
#include "Model/AppModel.h"
#include "Model/NoteLockService.h"
#include "Store/Note.h"
#include "UI/Icons.h"
#include "UI/ThemedLabel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class LockSymbol : public QWidget {
public:
    explicit LockSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint, so it follows a change of appearance.
        Icons::paint(painter, rect(), u"lock.fill", 34, Theme::textTertiary().resolve(Theme::appearanceOf(this)));
    }
};

} // namespace

LockedNoteView::LockedNoteView(AppModel& model, const QUuid& noteID, QWidget* parent)
    : QWidget(parent), m_model(model), m_noteID(noteID)
{
    // A click on the view gives it the keyboard, so Return unlocks.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(new LockSymbol(this), 0, Qt::AlignHCenter);
    m_title = new ThemedLabel(QString(), Theme::systemFont(17, QFont::DemiBold), &Theme::text(), this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    auto* locked = new ThemedLabel(QStringLiteral("This note is locked."), Theme::systemFont(13), &Theme::textSecondary(), this);
    locked->setAlignment(Qt::AlignHCenter);
    column->addWidget(locked);
    m_unlock = new QPushButton(QStringLiteral("Unlock"), this);
    // Outside a dialog a default button answers Return just while it has the focus itself;
    // keyPressEvent covers the rest of the view.
    m_unlock->setDefault(true);
    connect(m_unlock, &QPushButton::clicked, this, &LockedNoteView::unlock);
    column->addWidget(m_unlock, 0, Qt::AlignHCenter);
    auto* footnote = new ThemedLabel(QStringLiteral("A lock hides the note on screen; it isn't encrypted on disk."),
        Theme::systemFont(11), &Theme::textTertiary(), this);
    footnote->setAlignment(Qt::AlignHCenter);
    column->addWidget(footnote);
    column->addStretch();
    refresh();
}

void LockedNoteView::refresh()
{
    const Note* note = m_model.note(m_noteID);
    const QString title = note ? note->title() : QString();
    // The label wraps its text and is asked its size at every layout of the page, shown or not:
    // a title of a whole pasted page is cut to what a few lines hold.
    constexpr qsizetype maxShown = 500;
    const QString shown = title.size() > maxShown ? firstGraphemes(title, maxShown, maxShown) + u'…' : title;
    // Covers both a missing note and one without a title.
    m_title->setText(shown.isEmpty() ? QStringLiteral("Locked Note") : shown);
}

void LockedNoteView::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries the keypad modifier, which must not count as a held key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        unlock();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LockedNoteView::unlock()
{
    const Note* note = m_model.note(m_noteID);
    if (NoteLockService* lock = NoteLockService::shared(); lock && note)
        lock->unlock(m_noteID, note->title());
}
