// The stored column of a database's rows: read, written back and read again to the same records.
#include "FuzzSupport.h"

#include "Store/Database.h"
#include "StoreJson.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QJsonValue> json = StoreJson::decode(FuzzSupport::bytes(data, size));
    if (!json)
        return 0;
    const auto records = dbRowsFromJson(*json);
    if (!records)
        return 0;
    // A record read once is in the store's own form: writing it must keep it as it is.
    const std::optional<QByteArray> written = StoreJson::encode(dbRowsToJson(*records));
    if (!written)
        return 0;
    const std::optional<QJsonValue> back = StoreJson::decode(*written);
    FUZZ_CHECK(back);
    const auto again = dbRowsFromJson(*back);
    FUZZ_CHECK(again);
    FUZZ_CHECK(StoreJson::encode(dbRowsToJson(*again)) == written);
    return 0;
}
