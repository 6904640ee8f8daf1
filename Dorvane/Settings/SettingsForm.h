#pragma once

#include "UI/Components.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <functional>

class QLabel;
class QLayout;
class QVBoxLayout;
class ThemedLabel;

// An on/off switch of a settings row: a pill with a sliding knob, accent-filled while on.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One group of a grouped settings form: an optional header over a rounded box of rows, and an
// optional footer caption under the box. A caption added after a row belongs to it and has no
// separator above it. Rows may come and go while the form is open.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header = {}, QWidget* parent = nullptr);

    // A row with the title at the leading edge and the control at the trailing edge.
    QWidget* addRow(const QString& title, QWidget* control);
    // A row made by the caller, appended below the last row.
    QWidget* addRow(QWidget* row);
    // Small text under the row before it, in the caption font.
    ThemedLabel* addCaption(const QString& text, const Theme::DynamicColor* color = &Theme::textSecondary());
    // Takes the row out without deleting it.
    void removeRow(QWidget* row);
    // These rows in this order; rows left out are taken out without being deleted.
    void setRows(const QList<QWidget*>& rows);
    // The rows in their order, captions included.
    QList<QWidget*> rows() const;
    void setFooter(const QString& text);

    // A row of its own: items side by side, centred vertically, at least one control high.
    static QWidget* makeRow(QWidget* parent = nullptr);
    // The captions of the form: small, in the secondary ink, plain text.
    static QLabel* caption(const QString& text, QWidget* parent = nullptr);
    static QFont captionFont();

private:
    class Box;
    Box* m_box;
    QLabel* m_footer = nullptr;
};

// A borderless button that is only a symbol, drawn in a theme colour.
class SymbolButton : public HoverButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const Theme::DynamicColor& ink, const QString& help,
                 std::function<void()> action, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Theme::DynamicColor m_ink;
};

// A grouped settings form filling a pane: sections top to bottom, then footnotes; scrolls when
// taller than the pane.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    SettingsSection* addSection(const QString& header = {});
    ThemedLabel* addFootnote(const QString& text);
    // Anything else of the pane, below what is already there.
    void addWidget(QWidget* widget, Qt::Alignment alignment = {});
    void addLayout(QLayout* layout);

private:
    QVBoxLayout* m_layout;
};
