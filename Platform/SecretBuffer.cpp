#include "SecretBuffer.h"

#include <cstring>

SecretBuffer::SecretBuffer(QByteArray& bytes)
    // A deep copy of our own, so no other byte array shares the memory that will be wiped.
    : m_bytes(bytes.constData(), bytes.size())
{
    wipe(bytes);
}

void SecretBuffer::wipe()
{
    wipe(m_bytes);
}

bool SecretBuffer::isWiped() const
{
    return std::all_of(m_bytes.cbegin(), m_bytes.cend(), [](char c) { return c == 0; });
}

void SecretBuffer::wipe(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // data() detaches first: only this array's bytes are overwritten. explicit_bzero is never
    // left out by the optimiser.
    explicit_bzero(bytes.data(), size_t(bytes.size()));
}
