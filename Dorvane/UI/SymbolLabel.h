#pragma once

#include "UI/Theme.h"

#include <QFont>
#include <QWidget>

// A symbol followed by one line of text in a colour at an opacity: the small captions of sticky
// bodies ("Live view of note", a meeting's time and calendar) and their icon buttons' labels.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, const QFont& font, qreal opacity,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setInk(const Theme::DynamicColor& ink);
    static constexpr qreal gap = 4;
    // The bodies' caption lines: small, semibold, upper-cased.
    static QFont captionFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_text;
    QFont m_font;
    qreal m_opacity;
    Theme::DynamicColor m_ink = Theme::text();
};
