#pragma once

#include <QByteArray>

// A password held only as long as the check that needs it: the bytes are overwritten when the
// check is done (or when the buffer goes), never copied by sharing.
class SecretBuffer {
public:
    SecretBuffer() = default;
    // Takes the bytes and overwrites the caller's copy.
    explicit SecretBuffer(QByteArray& bytes);
    ~SecretBuffer() { wipe(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    // A C string valid until the next wipe.
    const char* data() const { return m_bytes.constData(); }
    qsizetype size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Overwrites every byte with zero; the length stays, so a reader can see it was done.
    void wipe();
    bool isWiped() const;

    // Overwrites a byte array in place (not a shared copy of it).
    static void wipe(QByteArray& bytes);

private:
    QByteArray m_bytes;
};
