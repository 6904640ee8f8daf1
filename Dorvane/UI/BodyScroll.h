#pragma once

#include <QScrollArea>
#include <QVBoxLayout>

// A see-through scroll area filling a sticky's body, so rows that outgrow the sticky scroll
// over its paper.
inline QScrollArea* fillWithScroll(QWidget& body)
{
    body.setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(&body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    return scroll;
}
