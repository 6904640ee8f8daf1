// One line typed into quick capture (or sent by a dorvane://new link), with a few pads to name.
#include "FuzzSupport.h"

#include "Capture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList pads = {QStringLiteral("Inbox"), QStringLiteral("Work"), QStringLiteral("Home Projects"),
                                     QStringLiteral("Ideas")};
    const CaptureResult result = Capture::parse(FuzzSupport::text(data, size), pads, FuzzSupport::now(),
                                                FuzzSupport::calendar());
    if (result.padIndex)
        FUZZ_CHECK(*result.padIndex >= 0 && *result.padIndex < pads.size());
    return 0;
}
