#pragma once

#include "UI/Components.h"
#include "UI/Theme.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// One section of a settings pane's grouped form: an optional header, a rounded group of rows
// divided by hairlines, and an optional footer caption.
class FormSection : public QWidget {
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    // A row of its own: items side by side, centred vertically, at least one control high.
    static QWidget* makeRow(QWidget* parent = nullptr);
    // Appended below the last row.
    void addRow(QWidget* row);
    // Takes the row out without deleting it.
    void removeRow(QWidget* row);
    // These rows in this order; rows left out are taken out without being deleted.
    void setRows(const QList<QWidget*>& rows);
    // The rows in their order.
    QList<QWidget*> rows() const { return m_rows; }
    void setFooter(const QString& text);

    // The captions of the form: small, in the secondary ink, plain text.
    static QLabel* caption(const QString& text, QWidget* parent = nullptr);

private:
    QWidget* m_group;
    QVBoxLayout* m_groupLayout;
    QLabel* m_footer = nullptr;
    QList<QWidget*> m_rows;
    QList<QWidget*> m_dividers;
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
