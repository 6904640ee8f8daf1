#pragma once

#include "RichText.h"

#include <QByteArray>

#include <optional>

// Our RTF subset for a sticky's rich text: font family and size, bold, italic,
// underline, strikethrough, colour and line-height multiple per run. Text outside
// printable ASCII and the characters \ { } are escaped, so any text comes back as it was.
// Font sizes are kept to half points and line-height multiples to hundredths, as RTF
// counts them.
namespace RichTextRtf {

// None when a run holds a size or line height that is not a finite positive number.
std::optional<QByteArray> write(const RichText& text);
// None when the data is not an RTF document or ends inside a group. Unknown control
// words are ignored and unknown destinations skipped.
std::optional<RichText> read(const QByteArray& rtf);

} // namespace RichTextRtf
