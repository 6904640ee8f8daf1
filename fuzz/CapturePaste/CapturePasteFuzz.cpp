// Text pasted into quick capture: cleaned lines, a pasted checklist and its capture line.
#include "FuzzSupport.h"

#include "Capture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = FuzzSupport::text(data, size);
    const QStringList lines = Capture::pasteLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.isEmpty());
    const std::optional<Capture::PastedChecklist> checklist = Capture::pastedChecklist(text);
    const std::optional<CaptureResult> result = Capture::pasted(text);
    FUZZ_CHECK(checklist.has_value() == result.has_value());
    return 0;
}
