#pragma once

#include "WidgetFamily.h"
#include "WidgetSnapshot.h"

#include <QWidget>

// The widgets there are to add, each in each of its sizes, drawn with a preview entry; a click
// on one adds it to the desktop.
class WidgetGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr char title[] = "Widget Gallery";

    explicit WidgetGallery(const WidgetSnapshot& preview, QWidget* parent = nullptr);

    // Whole inside `area` (a screen's work area), frame included, and centred there; what does
    // not fit scrolls.
    void fitInto(const QRect& area);

Q_SIGNALS:
    void chosen(const QString& kind, WidgetFamily family);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize m_natural; // the size that shows every widget
};
