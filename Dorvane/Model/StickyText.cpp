/*
 * Splits plain text into styled runs, one per line, so that joining the texts of the runs gives
 * back the input exactly.
 */
#include "Model/StickyText.h"

#include <QFontDatabase>
#include <QStringList>

QFont roundedSystemFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(14);
    return font;
}

RichText stickyRichText(const QString& text)
{
    RichText rich;
    if (text.isEmpty())
        return rich;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString family = roundedSystemFont().family();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        RichTextRun run;
        // Every line but the last keeps its newline: "a\nb" becomes "a\n" in bold and a plain "b".
        run.text = i + 1 < lines.size() ? lines[i] + QLatin1Char('\n') : lines[i];
        run.fontFamily = family;
        run.fontSize = 14;
        run.bold = i == 0 && lines.size() > 1;
        run.lineHeightMultiple = 1.12;
        rich.runs.append(run);
    }
    return rich;
}
