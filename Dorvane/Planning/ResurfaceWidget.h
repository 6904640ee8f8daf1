#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Note;
class QAbstractButton;
class WidgetHeader;
class WidgetText;

// The Resurfaced card's content: the note the model brings back, its age, title and preview,
// and the three answers "Stick it", "Later" and "Let go"; or, with no note due, a short sentence.
// It follows the model and has no state of its own.
class ResurfaceWidget : public QWidget {
    Q_OBJECT
public:
    // `showAllNotes` widens the notes window's filter to every note before a note is opened.
    ResurfaceWidget(AppModel& model, std::function<void()> showAllNotes, QWidget* parent = nullptr);

    // The note shown; none in the empty state.
    std::optional<QUuid> shownNote() const { return m_shown; }
    QString headerTitle() const;
    QString shownHeaderTitle() const;
    QString titleText() const;
    QString snippetText() const;
    QString emptyText() const;
    // By label: "Stick it", "Later", "Let go"; the title is "title".
    QAbstractButton* button(const QString& label) const;
    // Reads the model's choice again.
    void reload();

    static inline const QString emptyMessage =
        QStringLiteral("All caught up. Old notes come back here at spaced intervals.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    Note* shown() const;
    void answer(const std::function<void(Note&)>& operation);
    void open();
    // Changes to notes arrive in bursts: one reload on the next turn.
    void scheduleReload();

    AppModel& m_model;
    std::function<void()> m_showAllNotes;
    std::optional<QUuid> m_shown;
    WidgetHeader* m_header = nullptr;
    QWidget* m_noteBox = nullptr;
    QAbstractButton* m_title = nullptr;
    WidgetText* m_titleText = nullptr;
    WidgetText* m_snippet = nullptr;
    WidgetText* m_empty = nullptr;
    QList<QAbstractButton*> m_answers;
    bool m_reloadPending = false;
};
