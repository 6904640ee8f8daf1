#pragma once

#include "FuzzSupport.h"
#include "StoreJson.h"

// One stored JSON column: what its reader accepts once is in the store's own form, so writing it
// and reading it back must give the same bytes again.
template <typename Read, typename Write>
int fuzzJsonColumn(const uint8_t* data, size_t size, Read read, Write write)
{
    const std::optional<QJsonValue> json = StoreJson::decode(FuzzSupport::bytes(data, size));
    if (!json)
        return 0;
    const auto records = read(*json);
    if (!records)
        return 0;
    const std::optional<QByteArray> written = StoreJson::encode(write(*records));
    if (!written)
        return 0;
    const std::optional<QJsonValue> back = StoreJson::decode(*written);
    FUZZ_CHECK(back);
    const auto again = read(*back);
    FUZZ_CHECK(again);
    FUZZ_CHECK(StoreJson::encode(write(*again)) == written);
    return 0;
}
