#include "Bodies/StickyBodies.h"

#include "Bodies/SketchBody.h"
#include "Bodies/SketchFooter.h"
#include "Model/AppModel.h"
#include "Store/Sticky.h"
#include "UI/Theme.h"

#include <QLabel>

namespace {

// The other kinds' text, read-only, until their own bodies are registered here.
QWidget* plainBody(const Sticky& sticky, QWidget* parent)
{
    QString text;
    if (sticky.kind() == StickyKind::text) {
        text = sticky.plainText();
    } else if (sticky.kind() == StickyKind::list) {
        QStringList lines;
        for (const CheckItem& row : sticky.items())
            lines << (row.done ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + row.text;
        text = lines.join(QLatin1Char('\n'));
    } else {
        text = AppModel::shared().displayTitle(sticky);
    }
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setContentsMargins(10, 2, 10, 10);
    label->setFont(Theme::stickyFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, inkColor(sticky.color()).resolve(Theme::appearanceOf(parent)));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

QWidget* StickyBodies::createBody(const QUuid& stickyID, PanelUI&, QWidget* parent)
{
    const Sticky* sticky = AppModel::shared().sticky(stickyID);
    if (!sticky)
        return nullptr;
    if (sticky->kind() == StickyKind::draw)
        return new SketchBody(stickyID, parent);
    return plainBody(*sticky, parent);
}

QWidget* StickyBodies::createFooter(const QUuid& stickyID, QWidget* parent)
{
    const Sticky* sticky = AppModel::shared().sticky(stickyID);
    if (sticky && sticky->kind() == StickyKind::draw)
        return new SketchInkDots(stickyID, parent);
    return nullptr;
}
