// This computer's "device.json": read, written back and read again to the same state.
#include "FuzzSupport.h"

#include "Store/DeviceState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DeviceState state = DeviceState::decode(FuzzSupport::bytes(data, size));
    const std::optional<QByteArray> written = state.encode();
    if (!written)
        return 0;
    FUZZ_CHECK(DeviceState::decode(*written) == state);
    return 0;
}
