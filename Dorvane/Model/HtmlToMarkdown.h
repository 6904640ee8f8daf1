#pragma once

#include <QString>

// The Markdown an imported HTML page reduces to: script, style and head elements dropped,
// h1-h3 as "#" headings, list items as "- " lines, line-breaking tags as line breaks, every
// other tag dropped, seven entities decoded, blank runs shortened to one empty line, trimmed.
//
// Each step means what its regular expression would, but runs in one forward scan, so
// pathological input (unclosed tags by the million) costs linear time.
QString htmlToMarkdown(const QString& html);
