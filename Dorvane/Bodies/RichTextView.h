#pragma once

#include "Store/UndoManager.h"

#include <QFont>
#include <QPointer>
#include <QTextEdit>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class QMenu;
class QPainter;
class Sticky;
class TypingBatch;

// The text view of a text sticky, also the base of the note editor's block text: a placeholder,
// the editing keys of its own (bold, italic, underline, the app's undo and redo, cut, copy, paste,
// select all), Escape to leave the sticky, first-click editing, and a context menu that ends with
// the sticky's own commands. Its typing joins the app's undo history: each new undo level of the
// document is one "Typing" step there. Paste takes plain text and this view's own rich text only,
// and no resource is ever loaded.
class RichTextView : public QTextEdit {
    Q_OBJECT
public:
    // The sticky's actions menu, built for the context menu; null or empty adds nothing.
    using ActionsMenu = std::function<QMenu*(Sticky& sticky, QWidget* parent)>;
    // The clipboard format of this view's own rich text (our RTF subset).
    static inline const QString richTextMime = QStringLiteral("application/x-dorvane-rich-text");

    explicit RichTextView(AppModel& model, QWidget* parent = nullptr);
    ~RichTextView() override;

    const QString& placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& text);
    const std::optional<QFont>& placeholderFont() const { return m_placeholderFont; }
    void setPlaceholderFont(const std::optional<QFont>& font);
    // The sticky whose actions end the context menu.
    const std::optional<QUuid>& sticky() const { return m_sticky; }
    void setSticky(const std::optional<QUuid>& id) { m_sticky = id; }
    void setActionsMenu(ActionsMenu menu) { m_actionsMenu = std::move(menu); }
    // Drawn only while the view has the keyboard (the note editor's blocks).
    virtual bool placeholderWhenFocusedOnly() const { return false; }

    enum class Trait { bold, italic };
    // Adds the trait where the selection's first character lacks it, else removes it, over the
    // whole selection; with no selection only the typing format changes.
    void toggleTrait(Trait trait);
    void toggleUnderline();

    // The main menu's Format commands reach the focused view through these.
public Q_SLOTS:
    // 2 is bold and 1 italic, as the menu's tags count them.
    void addFontTrait(int trait);
    void underline() { toggleUnderline(); }

public:
    // The undo history typing joins; none keeps typing out of any history.
    void setUndoHistory(UndoManager* history);
    // The text option and margin the view gives the document it shows.
    static void prepareDocument(QTextDocument& document);
    // Where the text sits inside the view.
    static QMargins textMargins();
    // The placeholder of an empty text, in the text's colour made lighter.
    static void drawPlaceholder(QPainter& painter, const QRectF& area, const QString& text, const QFont& font, QColor colour);
    // Replaces the document's content outside every history (a load, a change made elsewhere).
    void replaceContent(const std::function<void(QTextDocument&)>& fill);

    // A point size that shows as that many logical pixels (the design's points are pixels).
    double pointSizeFor(double designPoints) const { return pointSizeFor(*this, designPoints); }
    double designPointsOf(double pointSize) const { return designPointsOf(*this, pointSize); }
    static double pointSizeFor(const QWidget& widget, double designPoints);
    static double designPointsOf(const QWidget& widget, double pointSize);

    // The key handling of the view, for the keys it answers itself; true when handled.
    bool handleKey(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void registerTyping();
    void registerStep(bool undo);
    void dropHistory();

    AppModel& m_model;
    QString m_placeholder;
    std::optional<QFont> m_placeholderFont;
    std::optional<QUuid> m_sticky;
    ActionsMenu m_actionsMenu;
    QPointer<UndoManager> m_history;
    // Bumped whenever the document's own undo levels are thrown away.
    quint64 m_generation = 0;
    TypingBatch* m_typing = nullptr;
};
