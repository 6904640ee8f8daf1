#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class QHBoxLayout;

// A key cap: a keyboard key or shortcut in a small rounded box, at least 18 × 18, wider for
// longer texts. The text is shown as it is.
class Kbd : public QWidget {
    Q_OBJECT
public:
    explicit Kbd(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    static QFont font();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The small caption over a group of rows; with `uppercase` in capitals, letters spaced apart.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& text, bool uppercase, QWidget* parent = nullptr);

    // What is drawn: capitals by the default Unicode mapping, whatever the user's language.
    QString shownText() const;
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_uppercase;
};

// The 52-high bar across the top of a column: the caller's widgets in a row, on the surface
// colour, with an optional hairline along the bottom. Dragging its background moves the window.
class ColumnHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;

    explicit ColumnHeader(bool divider, QWidget* parent = nullptr);

    bool divider() const { return m_divider; }
    // Where the content goes: a horizontal row, vertically centred, 8 apart, inset 16 at each side.
    QHBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_divider;
    QHBoxLayout* m_content;
    // Drawn over the content, along the bottom edge.
    QWidget* m_hairline = nullptr;
};
