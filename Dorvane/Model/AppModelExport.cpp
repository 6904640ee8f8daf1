#include "Model/AppModel.h"

#include "Model/InkRenderer.h"
#include "Model/SavePanelService.h"
#include "Shell/Theme.h"
#include "Store/Sticky.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>

namespace {

// The first `graphemes` user-perceived characters, cut further so the name fits in `bytes`
// bytes of UTF-8: file systems limit names to 255 bytes, and a suffix follows.
QString cutAtCharacters(const QString& text, int graphemes, int bytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int size = 0;
    for (int i = 0; i < graphemes; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        const int grown = size + int(QStringView(text).sliced(end, next - end).toUtf8().size());
        if (grown > bytes)
            break;
        size = grown;
        end = next;
    }
    return text.first(end);
}

// A title as the base of a file name: separators and control characters to "-", trimmed,
// no leading dots, "Untitled" when nothing is left.
QString fileNameBase(const QString& title)
{
    static const QRegularExpression forbidden(QStringLiteral("[/:\\\\\\x{0}-\\x{1F}]"));
    QString name = title.isEmpty() ? QStringLiteral("Untitled") : title;
    name.replace(forbidden, QStringLiteral("-"));
    name = name.trimmed();
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.')
        ++dots;
    name.remove(0, dots);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return cutAtCharacters(name, 120, 240);
}

} // namespace

QByteArray AppModel::sketchPNG(Sticky& sticky)
{
    const QSizeF size = m_desk ? m_desk->stickyFrame(sticky).size() : QSizeF(236, 160);
    // The paper's light tint whatever the appearance.
    const QColor paper = paperColor(sticky.color()).light;
    const QImage image = InkRenderer::render(sticky.strokes(), size, paper, 2);
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return data;
}

QString AppModel::sketchFileName(const Sticky& sticky) const
{
    const QString title = displayTitle(sticky);
    return fileNameBase(title.isEmpty() ? QStringLiteral("Sketch") : title) + QStringLiteral(".png");
}

void AppModel::exportSketchPNG(Sticky& sticky)
{
    const QByteArray png = sketchPNG(sticky);
    if (png.isEmpty()) {
        showToast(QStringLiteral("Couldn't render the sketch"));
        return;
    }
    if (!m_savePanel)
        return;
    const std::optional<QString> path =
        m_savePanel->chooseSaveFile(sketchFileName(sticky), QStringLiteral("PNG image (*.png)"));
    if (!path || path->isEmpty())
        return;
    QSaveFile file(*path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit();
    if (!written) {
        showToast(QStringLiteral("Couldn't save: ") + file.errorString());
        return;
    }
    showToast(QStringLiteral("Exported ") + QFileInfo(*path).fileName());
}
