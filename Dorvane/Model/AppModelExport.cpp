#include "Model/AppModel.h"

#include "Model/InkRenderer.h"
#include "Model/NoteFiles.h"
#include "Model/SavePanelService.h"
#include "Store/Sticky.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QSaveFile>

QByteArray AppModel::sketchPNG(Sticky& sticky)
{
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
