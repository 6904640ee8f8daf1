// A sticky's stored or pasted rich text (RTF): what is read must write back and read the same.
#include "FuzzSupport.h"

#include "Store/RichTextRtf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<RichText> text = RichTextRtf::read(FuzzSupport::bytes(data, size));
    if (!text)
        return 0;
    const std::optional<QByteArray> written = RichTextRtf::write(*text);
    FUZZ_CHECK(written);
    const std::optional<RichText> again = RichTextRtf::read(*written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->normalized() == text->normalized());
    return 0;
}
