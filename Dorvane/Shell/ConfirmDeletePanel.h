#pragma once

#include "Model/ConfirmDeletePresenter.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class PillButton;
class QCheckBox;
class QLabel;

// The prompt's content: a trash symbol, the question, what the item holds, "Don’t ask again",
// "Cancel" and "Delete", on glass with a drop shadow and a margin that leaves room for it.
class ConfirmDeleteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 30;
    static constexpr int surfaceWidth = 300;
    static constexpr int inset = 16;

    // `translucent`: the margin shows what lies behind, so the shadow is drawn and the glass is see-through.
    ConfirmDeleteView(const QString& title, const QString& detail, bool translucent, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QCheckBox* suppressBox() const { return m_suppress; }
    PillButton* cancelButton() const { return m_cancel; }
    PillButton* deleteButton() const { return m_delete; }
    bool suppress() const;

    // The glass inside the margin.
    QRectF surfaceRect() const;

Q_SIGNALS:
    // Both buttons; the checkbox's state goes with either.
    void answered(bool perform, bool dontAskAgain);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    bool m_translucent;
    QLabel* m_title;
    QLabel* m_detail;
    QCheckBox* m_suppress;
    PillButton* m_cancel;
    PillButton* m_delete;
};

// The prompt's window: borderless, above normal windows, off the task bar and the window
// cycle. Return presses "Cancel"; Escape, or a close by the window manager, cancels without
// applying the checkbox.
class ConfirmDeletePanel : public QDialog {
    Q_OBJECT
public:
    ConfirmDeletePanel(const ConfirmDeletePresenter::Content& content, bool translucent);

    ConfirmDeleteView* view() const { return m_view; }

    // The fitting size of the content; 360 × 200 when that comes out degenerate.
    QSize fittingSize() const;
    // A little above the middle of the visible frame: centred across, bottom edge 12 % of the
    // frame's height above the middle.
    static QRect frameFor(const QRect& visibleFrame, const QSize& size);

Q_SIGNALS:
    void escaped();

protected:
    void keyPressEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    ConfirmDeleteView* m_view;
};

// Opens and closes the prompt windows for the model. Remembers the window that had the key focus
// and gives it back when the prompt goes.
class ConfirmDeletePanelPresenter : public QObject, public ConfirmDeletePresenter {
    Q_OBJECT
public:
    // `translucent`: whether a compositor draws translucent margins.
    explicit ConfirmDeletePanelPresenter(bool translucent, QObject* parent = nullptr);
    ~ConfirmDeletePanelPresenter() override;

    void open(const Content& content, Answer answer, std::function<void()> escape) override;
    void close() override;

    // The open prompt's window, or null.
    ConfirmDeletePanel* panel() const { return m_panel; }

Q_SIGNALS:
    // The text read out when a prompt opens.
    void announced(const QString& text);

private:
    bool m_translucent;
    QPointer<ConfirmDeletePanel> m_panel;
    QPointer<QWidget> m_restoreKey;
};
