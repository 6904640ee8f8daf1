// Drag data may come from any program: the reference reader must refuse what is not one of ours,
// and what it accepts must be the reference the app itself would have written.
#include "FuzzSupport.h"

#include "UI/DragPayloads.h"

#include <QMimeData>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const std::optional<QUuid> id = DragPayloads::decode(bytes);

    // The drop side reads through the drag data; a kind it did not ask for is never read.
    QMimeData mime;
    mime.setData(DragPayloads::mimeType(DragPayloadKind::noteRef), bytes);
    FUZZ_CHECK(DragPayloads::read(&mime, DragPayloadKind::noteRef) == id);
    FUZZ_CHECK(!DragPayloads::read(&mime, DragPayloadKind::blockRef));

    if (id) {
        FUZZ_CHECK(!id->isNull() || bytes.contains("00000000-0000-0000-0000-000000000000"));
        FUZZ_CHECK(DragPayloads::decode(DragPayloads::encode(*id)) == id);
    }
    return 0;
}
