// A note's Markdown: its blocks, links and plain text, and the blocks written back and read again.
#include "FuzzSupport.h"

#include "Markdown.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    const Markdown::Document document = Markdown::parse(text);
    Markdown::wikiLinks(text);
    Markdown::plain(text);
    Markdown::shortcut(text);
    const QString rendered = Markdown::render(document.title, document.blocks);
    Markdown::parse(rendered);
    return 0;
}
