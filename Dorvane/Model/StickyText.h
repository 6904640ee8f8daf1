#pragma once

#include "Store/RichText.h"

#include <QFont>

// The body font of sticky text: the desktop's general font at 14 logical pixels (Linux has
// no rounded design of the system font, so the plain one stands in).
QFont roundedSystemFont();

// The rich text of a new text sticky: one run per line in the sticky font with line height
// 1.12; with two or more lines the first is bold. No colour is set, so the view's applies.
RichText stickyRichText(const QString& text);
