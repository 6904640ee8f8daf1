// The stored column of a sketch's ink strokes: read, written back and read again to the same records.
#include "JsonColumnFuzz.h"

#include "Stroke.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzJsonColumn(data, size, [](const QJsonValue& json) { return strokesFromJson(json); },
                          [](const auto& records) { return strokesToJson(records); });
}
