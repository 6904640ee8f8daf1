#include "UI/AppIcon.h"

#include <QFile>

namespace AppIcon {

QByteArray svg()
{
    QFile file(resourcePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QIcon icon()
{
    return QIcon(resourcePath);
}

} // namespace AppIcon
