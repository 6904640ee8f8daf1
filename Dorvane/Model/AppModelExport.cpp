/*
 * Renders a sketch sticky to PNG bytes and writes them to a file the user picks. Rendering comes
 * before the save panel, so a sketch that can't be rendered never asks for a path, and the file is
 * touched last. An empty byte array is how sketchPNG reports failure.
 */
#include "Model/AppModel.h"

#include "AtomicFile.h"

#include "Model/InkRenderer.h"
#include "Model/NoteFiles.h"
#include "Model/SavePanelService.h"
#include "Store/Sticky.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>

QByteArray AppModel::sketchPNG(Sticky& sticky)
{
    // The strokes are drawn at the size the sticky has on the desk; 236 by 160 stands in when
    // there is no desk.
    const QSizeF size = m_desk ? m_desk->stickyFrame(sticky).size() : QSizeF(236, 160);
    // The paper's light tint whatever the appearance.
    const QColor paper(QRgb(paperTones(sticky.color()).paper));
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
    // The extension is added after baseName has dealt with the title, so an untitled sketch is
    // offered as Sketch.png.
    return NoteFiles::baseName(title.isEmpty() ? QStringLiteral("Sketch") : title) + QStringLiteral(".png");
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
    // No path and an empty path both end here without a toast.
    if (!path || path->isEmpty())
        return;
    // The save panel has already asked before replacing a file.
    QString error;
    if (!AtomicFile::replace(*path, png, &error)) {
        showToast(QStringLiteral("Couldn't save: ") + error);
        return;
    }
    showToast(QStringLiteral("Exported ") + QFileInfo(*path).fileName());
}
