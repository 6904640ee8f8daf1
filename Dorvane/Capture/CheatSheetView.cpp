/*
 * Lays out the shorthand reference as a two-column grid of groups with a wrapping line of examples
 * below it. The rows and captions come from CheatSheet, and a click on a row or an example passes
 * its text to one of the two callbacks given to the constructor; nothing is written to the capture
 * line here. The labels and buttons paint themselves, resolving colours at paint time so that they
 * follow the appearance. Each one's size is computed from the same fonts and paddings as its
 * drawing, so the two have to change together.
 */
#include "CheatSheetView.h"

#include "CheatSheet.h"
#include "UI/Components.h"
#include "UI/FlowRow.h"
#include "UI/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Starts from the system font for size and weight and swaps only the families; the style hint
// guides the fallback when none of them is found.
QFont monospacedFont(qreal size)
{
    QFont font = Theme::systemFont(size, QFont::Medium);
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A text in a token colour that follows the appearance.
class TokenLabel : public QWidget {
public:
    // The colour is kept as a pointer and read at every paint, so it must outlive the label.
    TokenLabel(const QString& text, const QFont& font, const Theme::DynamicColor* color, QWidget* parent)
        : QWidget(parent), m_text(text), m_font(font), m_color(color)
    {
        // Lets a click on the label fall through to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color->resolve(Theme::appearanceOf(this)));
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
    const Theme::DynamicColor* m_color;
};

// One cheat-sheet row: the token pill, its alternative, a flexible gap and the meaning; the whole
// rectangle is clickable and tinted while the pointer is over it.
class RowButton : public HoverButton {
public:
    // The action is called without a test, so it must not be empty.
    RowButton(const CheatSheet::Row& row, std::function<void()> action, QWidget* parent)
        : HoverButton(parent), m_row(row), m_action(std::move(action))
    {
        setAccessibleName(row.token);
        setAccessibleDescription(row.meaning);
        // Not a fixed height: a narrow column gives the alternative a line of its own.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    }

    static const QFont& tokenFont()
    {
        static const QFont font = monospacedFont(11.5);
        return font;
    }
    static const QFont& textFont()
    {
        static const QFont font = Theme::systemFont(12);
        return font;
    }

    QSize sizeHint() const override
    {
        // With a pill of 40, a meaning of 100 and an alternative of 30 this is 168 + 44 = 212.
        // That is roomier than altFitsBeside() demands, so a row somewhat narrower than its hint
        // still keeps one line.
        qreal width = 6 + pillWidth() + 6 + 10 + QFontMetricsF(textFont()).horizontalAdvance(m_row.meaning) + 6;
        if (!m_row.alt.isEmpty())
            width += 4 + altWidth() + 10;
        return QSize(int(std::ceil(width)), lineHeight());
    }
    // In a column too narrow for the alternative beside the token, it takes a line of its own
    // rather than being cut.
    bool hasHeightForWidth() const override { return !m_row.alt.isEmpty(); }
    int heightForWidth(int width) const override
    {
        // With a token font 14 high and a text font 15 high, one line is max(16, 15) + 6 = 22, and
        // a row with its alternative below is 22 + 15 = 37.
        return altFitsBeside(width) ? lineHeight() : lineHeight() + int(std::ceil(QFontMetricsF(textFont()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        if (hovering())
            painter.fillPath(Theme::continuousRoundedRect(box, 6), Theme::hoverFill().resolve(look));

        const QFontMetricsF token(tokenFont());
        // The same test heightForWidth() uses, so the second line is drawn exactly when room was
        // asked for it.
        const bool beside = altFitsBeside(width());
        const QRectF line(0, 0, box.width(), lineHeight());
        // Centred in the first line, not in the widget, so the pill stays level with the meaning
        // when the row has two lines.
        const QRectF pill(6, (line.height() - (token.height() + 2)) / 2, pillWidth(), token.height() + 2);
        painter.fillPath(Theme::continuousRoundedRect(pill, 5), Theme::accentSoft().resolve(look));
        painter.setFont(tokenFont());
        painter.setPen(Theme::accent().resolve(look));
        painter.drawText(pill, Qt::AlignCenter, m_row.token);

        painter.setFont(textFont());
        const QFontMetricsF text(textFont());
        painter.setPen(Theme::textSecondary().resolve(look));
        painter.drawText(line.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, m_row.meaning);
        if (!m_row.alt.isEmpty()) {
            // Beside the pill, the box runs to the row's right edge, under the meaning;
            // altFitsBeside() has made sure the text itself ends before that. Below, it starts 5
            // in from the pill's edge, in line with the token's text, as pillWidth() adds 5 on
            // each side.
            const QRectF altBox = beside
                ? QRectF(pill.right() + 4, 0, box.width() - (pill.right() + 4), line.height())
                : QRectF(pill.left() + 5, line.bottom(), box.width() - pill.left() - 5 - 6, box.height() - line.bottom());
            // Only a column narrower than the alternative alone still cuts it.
            const QString alt = text.elidedText(m_row.alt, Qt::ElideRight, std::max<qreal>(0, altBox.width()));
            painter.setPen(Theme::textTertiary().resolve(look));
            painter.drawText(altBox, Qt::AlignLeft | (beside ? Qt::AlignVCenter : Qt::AlignTop), alt);
        }
    }

private:
    // Includes 5 of padding on either side of the token.
    qreal pillWidth() const { return QFontMetricsF(tokenFont()).horizontalAdvance(m_row.token) + 10; }
    qreal altWidth() const { return QFontMetricsF(textFont()).horizontalAdvance(m_row.alt); }
    int lineHeight() const
    {
        return int(std::ceil(std::max(QFontMetricsF(tokenFont()).height() + 2, QFontMetricsF(textFont()).height()) + 6));
    }
    // Adds up the row from left to right with gaps of at least 4 and 6: a pill of 40, an
    // alternative of 30 and a meaning of 100 need 6 + 40 + 4 + 30 + 6 + 100 + 6 = 192. A row
    // without an alternative fits by definition.
    bool altFitsBeside(int width) const
    {
        const qreal meaning = QFontMetricsF(textFont()).horizontalAdvance(m_row.meaning);
        return m_row.alt.isEmpty() || 6 + pillWidth() + 4 + altWidth() + 6 + meaning + 6 <= width;
    }

    CheatSheet::Row m_row;
    std::function<void()> m_action;
};

// One example capture as a clickable capsule.
class ExampleButton : public HoverButton {
public:
    ExampleButton(const QString& text, std::function<void()> action, QWidget* parent)
        : HoverButton(parent), m_text(text), m_action(std::move(action))
    {
        setAccessibleName(text);
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    }

    QSize sizeHint() const override
    {
        // Measured in the font paintEvent() draws with, plus 8 on the left and right and 3 above
        // and below.
        const QFontMetricsF metrics(RowButton::tokenFont());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 16)), int(std::ceil(metrics.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), 7),
                         (hovering() ? Theme::accentSoft() : Theme::controlFill()).resolve(look));
        painter.setFont(RowButton::tokenFont());
        painter.setPen((hovering() ? Theme::accent() : Theme::text()).resolve(look));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    std::function<void()> m_action;
};

} // namespace

// Either callback may be empty: the clicks test it before calling. The buttons capture this view
// and are its children, so they do not outlive it.
CheatSheetView::CheatSheetView(std::function<void(const QString&)> token, std::function<void(const QString&)> example,
                               QWidget* parent)
    : QWidget(parent)
    , m_token(std::move(token))
    , m_example(std::move(example))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(6);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(2);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const QList<CheatSheet::Group>& groups = CheatSheet::groups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const CheatSheet::Group& group = groups.at(g);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(0);
        cell->setAlignment(Qt::AlignTop);
        QFont titleFont = Theme::systemFont(10.5, QFont::DemiBold);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        cell->addSpacing(6);
        cell->addWidget(new TokenLabel(group.title.toUpper(), titleFont, &Theme::textTertiary(), this));
        cell->addSpacing(2);
        for (const CheatSheet::Row& row : group.rows) {
            // Copied for the lambda, which runs long after this loop has ended.
            const QString text = row.token;
            cell->addWidget(new RowButton(row, [this, text] {
                if (m_token)
                    m_token(text);
            }, this));
        }
        // Fills the grid row by row: group 0 goes left, 1 right, 2 left on the next row, so group
        // 3 lands at row 1, column 1.
        grid->addLayout(cell, int(g / 2), int(g % 2), Qt::AlignTop);
    }
    // Equal stretch gives both columns the same width: at 596 less the gap of 18, 289 each. That
    // width decides whether a row's alternative needs a second line.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    column->addWidget(new HairlineDivider(this));

    auto* examples = new QHBoxLayout;
    examples->setSpacing(6);
    auto* tryLabel = new TokenLabel(tr("Try:"), Theme::systemFont(11.5), &Theme::textSecondary(), this);
    // Centred on the first line of examples, however many lines they wrap to.
    tryLabel->setFixedSize(tryLabel->sizeHint().width(), int(std::ceil(QFontMetricsF(RowButton::tokenFont()).height() + 6)));
    // Aligned to the top with the height of one example, 6 over the font's, so its centred text
    // sits level with the first line.
    examples->addWidget(tryLabel, 0, Qt::AlignTop);
    auto* flow = new FlowRow(6);
    for (const QString& text : CheatSheet::examples()) {
        flow->addWidget(new ExampleButton(text, [this, text] {
            if (m_example)
                m_example(text);
        }, this));
    }
    // The stretch gives the flow all the width beside the label, and the examples wrap within it.
    examples->addLayout(flow, 1);
    column->addLayout(examples);
}
