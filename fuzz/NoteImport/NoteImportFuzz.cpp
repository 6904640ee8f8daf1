// An imported file's bytes, decoded and reduced to a note: as Markdown or plain text, and as HTML.
#include "FuzzSupport.h"

#include "Markdown.h"
#include "Model/HtmlToMarkdown.h"
#include "Model/NoteFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QString> text = NoteFiles::decode(FuzzSupport::bytes(data, size));
    if (!text)
        return 0;
    Markdown::parse(*text);
    Markdown::parse(htmlToMarkdown(*text));
    return 0;
}
